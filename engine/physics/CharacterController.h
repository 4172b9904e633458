#pragma once
// A capsule standing along the object's up axis that moves by displacements, stops at solid colliders
// and slides along them. Ground it can stand on is no steeper than `slopeLimit`; steeper surfaces act
// as walls. It is itself a solid collider for everything else. Disabled, it neither moves nor collides.
#include "engine/physics/Collider.h"

#include <cstdint>

namespace engine {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(flag)) != 0;
}

class CharacterController : public Collider {
public:
    // Offset of the capsule's centre from the object's position; the defaults stand it on the pivot.
    // Queries see changes to these fields from the next Move or Refresh on.
    Vector3 center{0, 1, 0};
    float radius = 0.5f;
    float height = 2;
    float slopeLimit = 45; // degrees
    // Contacts closer than this count (ground under the feet) without pushing.
    float skinWidth = 0.02f;

    // Moves the object by `motion` (world units), returning what it touched on the way.
    CollisionFlags Move(Vector3 motion);
    // Touched walkable ground during the last Move.
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    // Makes the collision world read the capsule's fields again.
    void Refresh() { ShapeChanged(); }
    // Movement of the last Move divided by the frame time.
    Vector3 velocity() const { return velocity_; }

protected:
    void BuildShape(WorldShape& out) const override;

private:
    void Segment(Vector3 position, Vector3& p, Vector3& q) const;
    CollisionFlags Resolve(Vector3& position);

    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_;
};

} // namespace engine
