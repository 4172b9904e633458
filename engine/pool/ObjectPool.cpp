/*
 * Keeps every copy in order_, by last spawn, and queues the inactive ones in free_. Each copy
 * carries a PooledObject whose enable, disable and destroy callbacks report back, so a copy that
 * deactivates itself returns to the pool just as one passed to Despawn does. The marker's free_
 * flag decides whether a queue entry still counts.
 */
#include "engine/pool/ObjectPool.h"

#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

void PooledObject::OnEnable() {
    free_ = false;
}

void PooledObject::OnDisable() {
    if (ObjectPool* p = pool_.Get()) p->MarkFree(*this);
}

void PooledObject::OnDestroy() {
    if (ObjectPool* p = pool_.Get()) p->Forget(*this);
}

void ObjectPool::Configure(const Template& source, int capacity, int prewarm) {
    // Only the address is kept, so the template must outlive the pool's use of it.
    source_ = &source;
    capacity_ = std::max(1, capacity);
    prewarm = std::min(prewarm, capacity_);
    while (Count() < prewarm) {
        PooledObject& copy = Create();
        // A prewarmed copy has not been active, so no OnDisable will queue it; it is queued by
        // hand.
        copy.free_ = true;
        free_.push_back(Ref<PooledObject>(copy));
    }
}

PooledObject& ObjectPool::Create() {
    // Built inactive: a copy wakes for the first time when it is first spawned.
    Scene& s = scene();
    Scene::BuildScope scope(s);
    GameObject& copy =
        Instantiate(s, *source_, transform().position(), Quaternion::Identity(), &transform(), false);
    auto& marker = copy.AddComponent<PooledObject>();
    marker.pool_ = Ref<ObjectPool>(this);
    order_.push_back(Ref<PooledObject>(marker));
    // List iterators survive splices and the removal of other elements, so the marker can keep its
    // own position for constant-time moves and removal.
    marker.order_ = std::prev(order_.end());
    marker.listed_ = true;
    return marker;
}

void ObjectPool::Touch(PooledObject& copy) {
    // Most recently spawned goes to the back.
    order_.splice(order_.end(), order_, copy.order_);
}

void ObjectPool::MarkFree(PooledObject& copy) {
    // The flag stops a copy from being queued twice for one release.
    if (copy.free_ || copy.gameObject().IsDestroying()) return;
    copy.free_ = true;
    free_.push_back(Ref<PooledObject>(copy));
}

void ObjectPool::Forget(PooledObject& copy) {
    if (!copy.listed_) return;
    order_.erase(copy.order_);
    copy.listed_ = false;
}

GameObject* ObjectPool::Spawn(Vector3 position, Quaternion rotation, Transform* parent) {
    if (!source_) return nullptr;
    PooledObject* pick = nullptr;
    while (!free_.empty() && !pick) {
        PooledObject* candidate = free_.front().Get();
        free_.pop_front();
        if (candidate && candidate->free_ && !candidate->gameObject().activeSelf() &&
            !candidate->gameObject().IsDestroying())
            pick = candidate;
    }
    if (!pick && Count() < capacity_) pick = &Create();
    if (!pick) {
        // Everything is in use: recycle the copy spawned longest ago.
        while (!order_.empty() && !pick) {
            pick = order_.front().Get();
            if (!pick) order_.pop_front();
        }
        if (!pick) return nullptr;
        // Deactivating runs OnDisable, which queues the copy as free. Clearing free_ afterwards
        // turns that entry stale. With capacity 2 and A, then B in use, a third Spawn takes A and
        // leaves the order B, A.
        pick->gameObject().SetActive(false);
    }
    pick->free_ = false;
    GameObject& go = pick->gameObject();
    go.transform().SetParent(parent, false);
    // The pose is set before activation, so components that wake on SetActive see the final
    // position.
    go.transform().SetPositionAndRotation(position, rotation);
    Touch(*pick);
    go.SetActive(true);
    return &go;
}

void ObjectPool::Despawn(GameObject& copy) {
    PooledObject* marker = copy.GetComponent<PooledObject>();
    if (!marker || marker->pool() != this) return;
    copy.SetActive(false);
}

int ObjectPool::ActiveCount() const {
    return static_cast<int>(std::count_if(order_.begin(), order_.end(), [](const Ref<PooledObject>& r) {
        const PooledObject* p = r.Get();
        return p && p->gameObject().activeSelf();
    }));
}

} // namespace engine
