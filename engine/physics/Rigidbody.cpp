/*
 * Queues forces and accelerations until the next fixed step, applies impulses to the velocity at
 * once, and keeps the body in the collision world while enabled.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;
    // A mass of zero or less gives 0, so Force and Impulse then change nothing.
    float invMass = mass > 0 ? 1.0f / mass : 0.0f;
    switch (mode) {
    case ForceMode::Force:
        pendingAcceleration_ += force * invMass;
        break;
    case ForceMode::Acceleration:
        pendingAcceleration_ += force;
        break;
    case ForceMode::Impulse:
        velocity += force * invMass;
        break;
    case ForceMode::VelocityChange:
        velocity += force;
        break;
    }
}

void Rigidbody::Integrate(Vector3 gravity, float dt) {
    Vector3 accel = pendingAcceleration_;
    // Cleared even for a kinematic body, so that forces queued earlier cannot act once it turns
    // dynamic.
    pendingAcceleration_ = Vector3::Zero();
    if (isKinematic) return;
    if (useGravity) accel += gravity;
    velocity += accel * dt;
    if (velocity.SqrMagnitude() > 0) transform().SetPosition(transform().position() + velocity * dt);
}

void Rigidbody::OnEnable() {
    scene().Service<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (auto* world = scene().FindService<PhysicsWorld>()) world->RemoveBody(*this);
}

} // namespace engine
