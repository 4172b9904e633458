#include "game/Building/TowerBuilding.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/pool/ObjectPool.h"
#include "game/Ai/QAIBase.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Projectile/Projectiles.h"
#include "game/VFX/AutoCleanVFX.h"

#include <algorithm>
#include <utility>

namespace Quarn::Building {

void TowerBuilding::Start() {
    CurTowerState = TowerState::Idle;
    towerBuildingDB = dynamic_cast<const TowerBuildingDB*>(CurBuildingData);
    animator = GetComponent<engine::Animator>();
}

const TowerBuildingLevel* TowerBuilding::CurTowerLevel() const {
    const TowerBuildingDB* db = dynamic_cast<const TowerBuildingDB*>(CurBuildingData);
    if (!db || CurLevel < 0 || CurLevel >= static_cast<int>(db->towerBuildingLevels.size())) return nullptr;
    return &db->towerBuildingLevels[static_cast<size_t>(CurLevel)];
}

void TowerBuilding::Update() { TowerStep(); }

void TowerBuilding::TowerStep() {
    BuildingStep();
    if (!ActiveTower) return;
    const TowerBuildingLevel* T = CurTowerLevel();
    if (!T) return;
    const bool checkFrame = OnUpdateFrame();
    if (checkFrame && !Target && ReSearchTarget && CheckEnemy()) ReSearchTarget = false;
    if (checkFrame && Target) {
        engine::GameObject* target = Target.Get();
        const Ai::QAIBase* agent = target->GetComponent<Ai::QAIBase>();
        // A target handed back to its pool is as gone as a dead one.
        if ((agent && agent->CurAiState == Ai::AiState::Dead) || !target->activeInHierarchy()) {
            Target = nullptr;
            ReSearchTarget = true;
            return;
        }
        if (engine::Vector3::Distance(target->transform().position(), transform().position()) > T->AttackRange) {
            Target = nullptr;
            ReSearchTarget = true;
        }
    }

    engine::Animator* anim = animator.Get();
    if (engine::GameObject* target = Target.Get()) {
        if (anim && anim->enabled()) {
            anim->SetEnabled(false);
            anim->SetBool(AttackAnimationName, true);
        }
        if (engine::GameObject* turret = RotateTower.Get())
            turret->transform().LookAt(target->transform().position() + LookAtOffest);
    } else if (anim && !anim->enabled()) {
        anim->SetEnabled(true);
        if (!AttackAnimationName.empty()) anim->SetBool(AttackAnimationName, false);
    }

    const float now = static_cast<float>(engine::Time::GameTime());
    if (Target && now - LastAttackTime >= T->AttackCD) {
        LastAttackTime = now;
        Attack();
    }
    CurTowerState = Target ? TowerState::Attack : TowerState::Idle;
}

bool TowerBuilding::CheckEnemy() {
    const TowerBuildingLevel* T = CurTowerLevel();
    if (!T) return false;
    const engine::Vector3 here = transform().position();
    engine::PhysicsWorld& physics = scene().Service<engine::PhysicsWorld>();
    if (targetCheckMode == Ai::TargetCheckMode::Random) {
        physics.OverlapSphere(here, T->AttackRange, found_, EnemyLayer, engine::QueryTriggers::Collide);
        if (found_.empty()) return false;
        Target = &found_[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(found_.size())))]->gameObject();
        return true;
    }
    // The nearest enemy in range, the first listed among equally near ones. A collider touches every
    // sphere that holds its position, so once a smaller sphere finds an enemy no farther than its own
    // radius, nothing outside it can be nearer: a crowd far off costs a few small queries instead of
    // one that gathers all of it.
    float radius = std::min(T->AttackRange, 3.0f);
    while (true) {
        physics.OverlapSphere(here, radius, found_, EnemyLayer, engine::QueryTriggers::Collide);
        if (!found_.empty()) {
            // One bubble pass carries a nearest collider to the end; among equally near ones the first listed.
            for (size_t i = 0; i + 1 < found_.size(); ++i) {
                const float di = (found_[i]->transform().position() - here).SqrMagnitude();
                const float dn = (found_[i + 1]->transform().position() - here).SqrMagnitude();
                if (di <= dn) std::swap(found_[i], found_[i + 1]);
            }
            const float nearest = (found_.back()->transform().position() - here).SqrMagnitude();
            if (radius >= T->AttackRange || nearest <= radius * radius) {
                Target = &found_.back()->gameObject();
                return true;
            }
        } else if (radius >= T->AttackRange) {
            return false;
        }
        radius = std::min(radius * 2, T->AttackRange);
    }
}

void TowerBuilding::Strike(Ai::QAIBase& agent, float damage) {
    if (agent.CurAiState == Ai::AiState::Dead) return;
    agent.BeAttack(&gameObject(), damage);
    if (agent.CurAiState != Ai::AiState::Dead || !CurBuildingData) return;
    if (Manager::BuildingManager* m = Manager::BuildingManager::_Instance) ++m->TallyOf(*CurBuildingData).kills;
}

engine::Vector3 TowerBuilding::MuzzlePosition() const {
    const engine::GameObject* muzzle = ProjectionPoint.Get();
    return muzzle ? muzzle->transform().position() : transform().position();
}

void TowerBuilding::Attack() {
    const TowerBuildingLevel* T = CurTowerLevel();
    engine::GameObject* target = Target.Get();
    if (!T || !target) return;
    const Manager::PoolManager* pools = Manager::PoolManager::Instace;
    const engine::Vector3 muzzle = MuzzlePosition();
    if (engine::ObjectPool* pool = pools ? pools->GetPoolgByName(T->ProjectilesName) : nullptr)
        if (engine::GameObject* shot = pool->Spawn(muzzle, engine::Quaternion::Identity(), &pool->transform()))
            if (auto* projectile = shot->GetComponentInChildren<Projectiles>(true))
                projectile->StartFly(target, &gameObject());
    if (!FireSound.empty()) scene().Service<engine::AudioManager>().PlayAt(FireSound, transform().position(), 1);
    if (engine::ObjectPool* pool = pools ? pools->GetPoolgByName(T->FireVFXName) : nullptr)
        if (engine::GameObject* fx = pool->Spawn(muzzle, engine::Quaternion::Identity(), &pool->transform()))
            if (auto* vfx = fx->GetComponent<VFX::AutoCleanVFX>()) {
                vfx->StartVFX(VFXScale, -1);
                vfx->transform().LookAt(target->transform().position());
            }
}

// A tower handed out again by its pool starts without the target of its last life, which may have died,
// gone back to its pool or be anywhere on the map by now; its first shot comes as soon as it finds one.
void TowerBuilding::InitBuilding() {
    Building::InitBuilding();
    Target = nullptr;
    ReSearchTarget = true;
    CurTowerState = TowerState::Idle;
    LastAttackTime = 0;
}

void TowerBuilding::BeDestory() {
    Building::BeDestory();
    ActiveTower = false;
}

void TowerBuilding::ReBackBuilding() {
    Building::ReBackBuilding();
    ActiveTower = false;
}

bool TowerBuilding::UpLevelBuilding() {
    Building::UpLevelBuilding();
    return true;
}

} // namespace Quarn::Building
