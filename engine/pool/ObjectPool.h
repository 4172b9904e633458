#pragma once
// An object pool: hands out copies of a template at a position and rotation under a parent.
//
// Spawn reuses an inactive copy first (copies that were handed back, or that deactivated themselves),
// creates a new copy while the pool holds fewer than its capacity, and otherwise recycles the copy that
// was spawned longest ago. All three are constant time. A pool's name is its object's name.
#include "engine/core/Component.h"
#include "engine/core/Template.h"

#include <deque>
#include <list>

namespace engine {

class ObjectPool;

// Put on every copy so that the pool hears when it deactivates or goes away.
class PooledObject final : public Component {
public:
    ObjectPool* pool() const { return pool_.Get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class ObjectPool;
    Ref<ObjectPool> pool_;
    std::list<Ref<PooledObject>>::iterator order_;
    bool listed_ = false;
    bool free_ = false;
};

class ObjectPool : public Component {
public:
    // capacity: most copies the pool keeps; at least 1. prewarm: copies built inactive up front.
    void Configure(const Template& source, int capacity, int prewarm = 0);

    // The copy, active, at `position` and `rotation` under `parent` (the scene root when null).
    // Null when the pool has no template.
    GameObject* Spawn(Vector3 position, Quaternion rotation, Transform* parent);
    // Deactivates a copy of this pool so that it can be reused.
    void Despawn(GameObject& copy);

    const Template* source() const { return source_; }
    int capacity() const { return capacity_; }
    int Count() const { return static_cast<int>(order_.size()); }
    int ActiveCount() const;

private:
    friend class PooledObject;

    PooledObject& Create();
    void Touch(PooledObject& copy);
    void MarkFree(PooledObject& copy);
    void Forget(PooledObject& copy);

    const Template* source_ = nullptr;
    int capacity_ = 1;
    // Spawn order, oldest first.
    std::list<Ref<PooledObject>> order_;
    // Copies that went inactive, in the order they did; stale entries are skipped.
    std::deque<Ref<PooledObject>> free_;
};

} // namespace engine
