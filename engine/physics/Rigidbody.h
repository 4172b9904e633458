#pragma once
// A simple body: velocity integrated on fixed steps, optional gravity, no collision response. A
// kinematic body is moved only by its transform.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

enum class ForceMode {
    Force,          // newtons, over the next fixed step (mass counts)
    Acceleration,   // over the next fixed step, mass ignored
    Impulse,        // at once (mass counts)
    VelocityChange, // at once, mass ignored
};

class Rigidbody : public Component {
public:
    bool isKinematic = false;
    bool useGravity = false;
    float mass = 1;
    Vector3 velocity;

    // Does nothing on a kinematic body.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

    // One fixed step of the body (called by the collision world).
    void Integrate(Vector3 gravity, float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 pendingAcceleration_;
};

} // namespace engine
