#pragma once
#include "engine/core/Component.h"
#include "engine/pool/ObjectPool.h"
#include "game/Manager/BuildingPool.h"

#include <string_view>
#include <vector>

namespace Quarn::Manager {

// The scene's registry of object pools, searched by name.
class PoolManager : public engine::Component {
public:
    static inline PoolManager* Instace = nullptr;

    PoolManager();
    ~PoolManager() override;

    using Pool = engine::Ref<engine::ObjectPool>;
    Pool BulletPool, MuzzlePool;
    Pool WoodImpact, DirtImpact, ConcreteImpact, BrickImpact, MetalImpact, RockImpact, BloodImpact, GlassImpact;
    Pool SlotUiPool, Dinosaur;
    std::vector<BuildingPool> buildingPools;
    Pool NoramelDamageVFXPoo, SeriousDamageVFXPool, BuildingReBackVFXPool, BuildingRepairVFXPool;
    Pool BuildingDestoryVFXPool;
    // Every pool on this object and its active children, in hierarchy order, gathered when created.
    std::vector<Pool> objectPools;

    // The first registered pool whose object is named exactly `PoolName`; null when none is.
    engine::ObjectPool* GetPoolgByName(std::string_view PoolName) const;
    engine::ObjectPool* GetBuilding(int buildingID) const;

protected:
    void Awake() override;
};

} // namespace Quarn::Manager
