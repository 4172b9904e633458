/*
 * Collects the object pools below this object at Awake and answers lookups by object name or by
 * building ID.
 */
#include "game/Manager/PoolManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instance.h"

namespace Quarn::Manager {

PoolManager::PoolManager() { engine::ClaimInstance(Instace, this); }
PoolManager::~PoolManager() { engine::ReleaseInstance(Instace, this); }

void PoolManager::Awake() {
    objectPools.clear();
    for (engine::ObjectPool* pool : gameObject().GetComponentsInChildren<engine::ObjectPool>(false))
        objectPools.emplace_back(pool);
}

engine::ObjectPool* PoolManager::GetPoolgByName(std::string_view PoolName) const {
    // Entries whose pool is gone are skipped, and the first match in hierarchy order wins.
    for (const Pool& p : objectPools)
        if (engine::ObjectPool* pool = p.Get(); pool && pool->gameObject().name() == PoolName) return pool;
    return nullptr;
}

engine::ObjectPool* PoolManager::GetBuilding(int buildingID) const {
    // The first entry with the ID decides: if its pool is gone the result is null, even when a
    // later entry repeats the ID.
    for (const BuildingPool& b : buildingPools)
        if (b.ID == buildingID) return b.objectPool.Get();
    return nullptr;
}

} // namespace Quarn::Manager
