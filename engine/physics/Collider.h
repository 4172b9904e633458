#pragma once
// Colliders: primitive shapes that follow their object's transform and sit on their object's layer.
// An enabled collider on an active object is in its scene's collision world; a trigger volume is not
// solid but reports who enters, stays and leaves (see PhysicsWorld).
#include "engine/core/Component.h"
#include "engine/physics/Shapes.h"

#include <cstdint>

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Collider();

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Part of the static level geometry that the navigation mesh is built from.
    bool navigationStatic = false;

    // Creation order: the order in which overlap results and ties are listed.
    uint64_t serial() const { return serial_; }
    // The world shape as of the last sync with the transform.
    const WorldShape& shape() const { return shape_; }
    Aabb bounds() const { return shape_.Bounds(); }
    // In the collision world (enabled on an active object).
    bool registered() const { return proxy_ >= 0; }
    Rigidbody* attachedRigidbody() const;

    // Rebuilds the world shape from the transform and the shape's parameters.
    void SyncShape();

protected:
    virtual void BuildShape(WorldShape& out) const = 0;
    // Call after changing a shape parameter.
    void ShapeChanged();
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    uint64_t serial_;
    bool isTrigger_ = false;
    int proxy_ = -1;
    PhysicsWorld* world_ = nullptr;
    WorldShape shape_;
};

class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    float radius() const { return radius_; }
    void SetCenter(Vector3 c) { center_ = c, ShapeChanged(); }
    void SetRadius(float r) { radius_ = r < 0 ? 0 : r, ShapeChanged(); }

protected:
    void BuildShape(WorldShape& out) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); `height` includes both end caps.
class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetCenter(Vector3 c) { center_ = c, ShapeChanged(); }
    void SetRadius(float r) { radius_ = r < 0 ? 0 : r, ShapeChanged(); }
    void SetHeight(float h) { height_ = h < 0 ? 0 : h, ShapeChanged(); }
    void SetDirection(int axis) { direction_ = axis < 0 || axis > 2 ? 1 : axis, ShapeChanged(); }

protected:
    void BuildShape(WorldShape& out) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// An oriented box: `size` is the full size along the local axes, before the object's scale.
class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    Vector3 size() const { return size_; }
    void SetCenter(Vector3 c) { center_ = c, ShapeChanged(); }
    void SetSize(Vector3 s) { size_ = Vector3::Max(s, Vector3::Zero()), ShapeChanged(); }

protected:
    void BuildShape(WorldShape& out) const override;

private:
    Vector3 center_;
    Vector3 size_ = Vector3::One();
};

} // namespace engine
