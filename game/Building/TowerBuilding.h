#pragma once
// A tower: looks for an enemy in range on its FlameUpdate frames, turns its turret to it and fires a
// projectile from its muzzle every AttackCD seconds.
#include "engine/core/Layers.h"
#include "game/Ai/TargetCheckMode.h"
#include "game/Building/Building.h"
#include "game/Building/TowerBuildingDB.h"
#include "game/Building/TowerState.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
}
namespace Quarn::Ai {
class QAIBase;
}

namespace Quarn::Building {

class TowerBuilding : public Building {
public:
    TowerState CurTowerState = TowerState::Idle;
    engine::LayerMask EnemyLayer;
    engine::Ref<engine::GameObject> ProjectionPoint;
    engine::Ref<engine::GameObject> RotateTower;
    engine::Vector3 LookAtOffest;
    Ai::TargetCheckMode targetCheckMode = Ai::TargetCheckMode::Closer;
    engine::Ref<engine::GameObject> Target;
    std::string AttackAnimationName;
    std::string FireSound;

    bool CheckEnemy();
    // Strikes `agent` for `damage` as this tower, counting the kill for the summary.
    void Strike(Ai::QAIBase& agent, float damage);
    virtual void Attack();
    void InitBuilding() override;
    void BeDestory() override;
    bool UpLevelBuilding() override;
    void ReBackBuilding() override;

    // The tower's per-frame step (its Update); public so that a benchmark can time it on its own.
    virtual void TowerStep();

    // The combat values of the current level; null when the kind is not a tower kind.
    const TowerBuildingLevel* CurTowerLevel() const;
    float lastAttackTime() const { return LastAttackTime; }

protected:
    void Start() override;
    void Update() override;
    engine::Vector3 MuzzlePosition() const;

    const TowerBuildingDB* towerBuildingDB = nullptr;

private:
    float LastAttackTime = 0;
    bool ReSearchTarget = true;
    engine::Ref<engine::Animator> animator;
    // Kept between searches so that a search allocates nothing.
    std::vector<engine::Collider*> found_;
};

} // namespace Quarn::Building
