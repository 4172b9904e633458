/*
 * Turns collider parameters and transforms into world shapes and tells the collision world about
 * changes. Setters go through ShapeChanged, which has the world read a registered collider again
 * and otherwise just rebuilds the shape. OnEnable and OnDisable join and leave the scene's world;
 * world_ stays set after leaving, so registered() is checked along with it.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

namespace engine {
namespace {
uint64_t g_serial = 0;

float MaxAbs(Vector3 v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}
} // namespace

// Serials start at 1 and grow with each collider built, whatever its type.
Collider::Collider() : serial_(++g_serial) {}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (world_ && registered()) world_->TriggerFlagChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::SyncShape() {
    BuildShape(shape_);
}

void Collider::ShapeChanged() {
    if (world_ && registered())
        world_->Refresh(*this);
    else
        SyncShape();
}

void Collider::OnEnable() {
    world_ = &scene().Service<PhysicsWorld>();
    world_->Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void SphereCollider::BuildShape(WorldShape& out) const {
    const Transform& t = transform();
    out.type = ShapeType::Sphere;
    out.a = t.TransformPoint(center_);
    out.b = out.a;
    // The largest scale wins, so the shape stays a sphere: radius 0.5 under scale (1, 2, 1)
    // becomes 1.
    out.radius = radius_ * MaxAbs(t.lossyScale());
}

void CapsuleCollider::BuildShape(WorldShape& out) const {
    const Transform& t = transform();
    Vector3 scale = t.lossyScale();
    Vector3 localAxis =
        direction_ == 0 ? Vector3::Right() : (direction_ == 1 ? Vector3::Up() : Vector3::Forward());
    float axial = std::fabs(scale[direction_]);
    // The two axes across the capsule: for direction 1 they are 2 and 0.
    float radial = std::fmax(std::fabs(scale[(direction_ + 1) % 3]), std::fabs(scale[(direction_ + 2) % 3]));
    out.type = ShapeType::Capsule;
    out.radius = radius_ * radial;
    // Height includes the caps: height 2 and radius 0.5, unscaled, leave 0.5 to each side. Zero
    // makes it a sphere.
    float half = std::fmax(0.0f, height_ * axial * 0.5f - out.radius);
    Vector3 c = t.TransformPoint(center_);
    Vector3 axis = t.rotation() * localAxis;
    out.a = c - axis * half;
    out.b = c + axis * half;
}

void BoxCollider::BuildShape(WorldShape& out) const {
    const Transform& t = transform();
    Vector3 scale = t.lossyScale();
    Quaternion r = t.rotation();
    out.type = ShapeType::Box;
    out.a = t.TransformPoint(center_);
    out.axis[0] = r * Vector3::Right();
    out.axis[1] = r * Vector3::Up();
    out.axis[2] = r * Vector3::Forward();
    out.half =
        Vector3{std::fabs(size_.x * scale.x), std::fabs(size_.y * scale.y), std::fabs(size_.z * scale.z)} *
        0.5f;
}

} // namespace engine
