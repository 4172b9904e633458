/*
 * Moves an upright capsule by displacements and pushes it out of the solid colliders it runs into.
 * Move cuts the motion into short steps, and after each one Resolve asks PhysicsWorld for nearby
 * solids and corrects a local position. The transform is written once at the end, then the
 * collision world is refreshed so that queries see the new place. Segment serves both Resolve and
 * BuildShape, so the capsule that moves is the one others collide with.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The offset turns with the object, but the capsule stays along world up and ignores scale. At the
// origin, unrotated, the defaults give half = 2 * 0.5 - 0.5 = 0.5, so p is at y 0.5 and q at y
// 1.5. A height below twice the radius leaves a sphere.
void CharacterController::Segment(Vector3 position, Vector3& p, Vector3& q) const {
    Vector3 c = position + transform().rotation() * center;
    float half = std::max(0.0f, height * 0.5f - radius);
    p = c - Vector3::Up() * half;
    q = c + Vector3::Up() * half;
}

void CharacterController::BuildShape(WorldShape& out) const {
    out.type = ShapeType::Capsule;
    Segment(transform().position(), out.a, out.b);
    out.radius = radius;
}

CollisionFlags CharacterController::Resolve(Vector3& position) {
    CollisionFlags flags = CollisionFlags::None;
    // The y of a unit normal is the cosine of the surface's slope: a limit of 45 degrees accepts
    // normals with y from about 0.707.
    const float cosLimit = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    Vector3 p, q;
    Segment(position, p, q);
    const float reach = radius * 1.5f + skinWidth;
    std::vector<Collider*> near;
    scene().Service<PhysicsWorld>().CollectSolids({Vector3::Min(p, q) - Vector3{reach, reach, reach},
                                                   Vector3::Max(p, q) + Vector3{reach, reach, reach}},
                                                  near);
    std::erase_if(near, [this](Collider* c) {
        return c == this || c->transform().IsChildOf(transform()) || transform().IsChildOf(c->transform());
    });
    // Each push moves the point the next collider is tested from, so the order affects the result;
    // creation order makes it repeatable.
    std::sort(near.begin(), near.end(), [](Collider* a, Collider* b) { return a->serial() < b->serial(); });
    // A push out of one collider can lead into another, hence up to four passes over the same
    // list.
    for (int iteration = 0; iteration < 4; ++iteration) {
        bool pushed = false;
        for (Collider* c : near) {
            Segment(position, p, q);
            Contact contact;
            if (!SegmentContact(c->shape(), p, q, radius, skinWidth, contact)) continue;
            const Vector3 n = contact.normal;
            const float depth = -contact.distance;
            if (c->shape().type == ShapeType::Capsule) {
                // Another body (a creature, a character): it shoves sideways only. A crowd pressing in
                // must not lift the character onto its shoulders, through a floor above, or press it
                // into the ground.
                flags = flags | CollisionFlags::Sides;
                if (depth <= 0) continue;
                Vector3 side{n.x, 0, n.z};
                if (side.SqrMagnitude() < 1e-8f) side = Vector3{p.x - c->shape().a.x, 0, p.z - c->shape().a.z};
                const float len = side.Magnitude();
                if (len < 1e-4f) continue;
                position += side / len * depth;
                pushed = true;
                continue;
            }
            if (n.y >= cosLimit && n.y > 1e-3f) {
                // Ground it can stand on: lift straight up so that it does not slide down slopes.
                flags = flags | CollisionFlags::Below;
                // Rising by h clears h * n.y along the normal: at 45 degrees a depth of 0.1 needs
                // a lift of 0.141.
                if (depth > 0) position.y += depth / n.y, pushed = true;
            } else if (n.y <= -0.5f) {
                flags = flags | CollisionFlags::Above;
                if (depth > 0) position += n * depth, pushed = true;
            } else {
                // Walls and too-steep ground push sideways only, so steep slopes cannot be climbed.
                flags = flags | CollisionFlags::Sides;
                if (depth <= 0) continue;
                Vector3 side{n.x, 0, n.z};
                float len = side.Magnitude();
                if (len < 1e-4f) {
                    position += n * depth;
                } else {
                    side /= len;
                    // The floor of 0.2 keeps the push within five times the depth when the normal
                    // is almost vertical.
                    position += side * (depth / std::max(len, 0.2f));
                }
                pushed = true;
            }
        }
        if (!pushed) break;
    }
    return flags;
}

CollisionFlags CharacterController::Move(Vector3 motion) {
    if (!isActiveAndEnabled() || !registered()) return CollisionFlags::None;
    scene().Service<PhysicsWorld>().Sync();
    const Vector3 start = transform().position();
    Vector3 position = start;
    const float length = motion.Magnitude();
    // A step is at most half the radius, up to 64 steps: radius 0.5 and a motion of 1 give four
    // steps of 0.25. Zero motion still takes one step, so contacts are found again.
    const int steps = std::clamp(static_cast<int>(std::ceil(length / std::max(radius * 0.5f, 0.01f))), 1, 64);
    const Vector3 step = motion / static_cast<float>(steps);
    CollisionFlags flags = CollisionFlags::None;
    for (int i = 0; i < steps; ++i) {
        position += step;
        flags = flags | Resolve(position);
    }
    if (!(position == start)) transform().SetPosition(position);
    scene().Service<PhysicsWorld>().Refresh(*this);
    flags_ = flags;
    grounded_ = HasFlag(flags, CollisionFlags::Below);
    const float dt = Time::DeltaTime();
    velocity_ = dt > 0 ? (position - start) / dt : Vector3::Zero();
    return flags;
}

} // namespace engine
