#pragma once
// Camera shakes. A source emits an impulse; the scene's CameraImpulses sums the live impulses into one
// displacement that the camera brain adds to the main camera's position.
//
// An impulse of velocity v, emitted at time 0, displaces the camera by
//     v × sin(2π × frequency × age) × (1 − age / duration)²      while age < duration, then 0,
// so the camera first moves along v, swings back and forth and settles. Ages run on scaled game time:
// a paused game holds its shake.
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/math/Vector.h"

#include <vector>

namespace engine {

class CameraImpulseSource : public Component {
public:
    Vector3 defaultVelocity{0, -0.5f, 0};
    float duration = 0.4f;   // seconds until the shake has died out
    float frequency = 12.0f; // swings per second

    void GenerateImpulse() { GenerateImpulse(defaultVelocity); }
    void GenerateImpulse(Vector3 velocity);
    void GenerateImpulseWithForce(float force) { GenerateImpulse(defaultVelocity * force); }

    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

class CameraImpulses : public SceneService {
public:
    explicit CameraImpulses(Scene&) {}

    void Add(Vector3 velocity, float duration, float frequency);
    // The summed displacement of the live impulses at their present ages.
    Vector3 Displacement() const;
    bool AtRest() const { return impulses_.empty(); }
    int LiveCount() const { return static_cast<int>(impulses_.size()); }

    // Ages the impulses after Update, so that LateUpdate and the camera brain see this frame's shake.
    void AfterUpdate(float dt) override;

private:
    struct Impulse {
        Vector3 velocity;
        float duration;
        float frequency;
        float age;
    };
    std::vector<Impulse> impulses_;
};

} // namespace engine
