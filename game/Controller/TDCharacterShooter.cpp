#include "game/Controller/TDCharacterShooter.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/CharacterMotor.h"
#include "game/Item/GunDB.h"
#include "game/Loots/TDWeaponLoot.h"
#include "game/Manager/PoolManager.h"
#include "game/Projectile/Projectiles.h"
#include "game/Ui/TDChangeWeaponUI.h"
#include "game/VFX/AutoCleanVFX.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quarn::Controller {

void TDCharacterShooter::Start() {
    if (!controller) controller = GetComponent<CharacterMotor>();
}

// A period below one frame means every frame (a modulo by zero would never match).
bool TDCharacterShooter::CheckFrame() const {
    if (FlameUpdate < 1) return true;
    return std::fmod(static_cast<double>(engine::Time::FrameCount()), static_cast<double>(FlameUpdate)) == 0;
}

void TDCharacterShooter::Update() {
    const CharacterMotor* motor = controller.Get();
    if (!motor || !motor->ActiveController || !CurGun) return;
    // A dead player's gun is silent; after a revival it looks for a target afresh.
    if (motor->isDead) {
        CurTarget = nullptr;
        ReSearchTarget = true;
        return;
    }

    const bool checkFrame = CheckFrame();
    if (checkFrame && !CurTarget && ReSearchTarget) {
        if (Ai::QAIBase* found = CheckEnemy()) {
            CurTarget = found;
            ReSearchTarget = false;
        }
    }
    if (checkFrame) {
        if (Ai::QAIBase* target = CurTarget.Get()) {
            if (target->CurAiState == Ai::AiState::Dead || !target->gameObject().activeInHierarchy()) {
                CurTarget = nullptr;
                ReSearchTarget = true;
                return;
            }
            if (engine::Vector3::Distance(transform().position(), target->transform().position()) > Range()) {
                CurTarget = nullptr;
                ReSearchTarget = true;
            }
        } else if (!ReSearchTarget) {
            // The target went away between checks (its object was destroyed).
            ReSearchTarget = true;
        }
    }
    if (!CurTarget) return;
    const float now = static_cast<float>(engine::Time::GameTime());
    if (now - LastFireTime >= CurGun->ShootSpeed) {
        LastFireTime = now;
        AutoFire();
    }
}

float TDCharacterShooter::Range() const { return CurGun ? std::min(CurGun->GunRange, MaxRange) : 0.0f; }

// Colliders on the enemy layers that carry no agent are left out: settling on one would leave the
// shooter without a target and never searching again.
Ai::QAIBase* TDCharacterShooter::CheckEnemy() {
    const engine::Vector3 self = transform().position();
    std::vector<engine::Collider*> found = scene().Service<engine::PhysicsWorld>().OverlapSphere(
        self, Range(), EnemyLayer, engine::QueryTriggers::Ignore);
    std::erase_if(found,
                  [](engine::Collider* c) { return !c->gameObject().GetComponentInParent<Ai::QAIBase>(); });
    if (found.empty()) return nullptr;
    engine::Collider* picked = nullptr;
    if (targetCheckMode == Ai::TargetCheckMode::Random) {
        picked = found[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(found.size())))];
    } else {
        // One bubble pass that carries the nearest to the end; among equally near ones the earliest
        // listed is carried furthest.
        for (size_t i = 0; i + 1 < found.size(); ++i) {
            const float a = engine::Vector3::Distance(self, found[i]->transform().position());
            const float b = engine::Vector3::Distance(self, found[i + 1]->transform().position());
            if (a <= b) std::swap(found[i], found[i + 1]);
        }
        picked = found.back();
    }
    return picked->gameObject().GetComponentInParent<Ai::QAIBase>();
}

void TDCharacterShooter::AutoFire() {
    Ai::QAIBase* target = CurTarget.Get();
    if (!target || !CurGun) return;
    const engine::Vector3 muzzle = FirePointer ? FirePointer->position() : transform().position();
    const Manager::PoolManager* pools = Manager::PoolManager::Instace;
    if (engine::ObjectPool* pool = pools ? pools->GetPoolgByName(CurGun->BulletPoolName) : nullptr)
        if (engine::GameObject* shot =
                pool->Spawn(muzzle, engine::Quaternion::Identity(), &pool->transform()))
            if (auto* projectile = shot->GetComponentInChildren<Building::Projectiles>())
                projectile->StartFly(&target->gameObject(), &gameObject());

    scene().Service<engine::AudioManager>().PlayAt(CurGun->FireSound, transform().position(), 1);

    if (FireEffectPool.empty() || !pools) return;
    if (engine::ObjectPool* pool = pools->GetPoolgByName(FireEffectPool))
        if (engine::GameObject* fx =
                pool->Spawn(muzzle + FireEffectOffest, engine::Quaternion::Identity(), &pool->transform()))
            if (auto* vfx = fx->GetComponent<VFX::AutoCleanVFX>()) vfx->StartVFX(FireEffectScale, -1);
}

void TDCharacterShooter::ChangeWeapon(const Item::WeaponDB* weaponDB) {
    const Item::GunDB* gun = weaponDB ? weaponDB->As<Item::GunDB>() : nullptr;
    if (!gun) return;
    const Item::GunDB* old = CurGun;
    CurGun = gun;
    // The carried gun goes onto the ground in place of the one taken, so the panel can trade back. With
    // no pickup to trade with (a gun handed over by code) the old gun is simply replaced.
    if (old) {
        if (Loots::TDWeaponLoot* loot = CurTDWeaponLoot.Get()) {
            loot->CurPickupItem = Loots::LootItem(old, 1);
            ShowChangeUi(old, loot);
        }
    }
    ChangeWeaponEvent.Invoke();
}

void TDCharacterShooter::ShowChangeUi(const Item::WeaponDB* weaponDB, Loots::TDWeaponLoot* loot) {
    CurTDWeaponLoot = loot;
    if (Ui::TDChangeWeaponUI* panel = tDChangeWeaponUI.Get()) panel->Show(weaponDB);
}

void TDCharacterShooter::HideChangeUi() {
    if (Ui::TDChangeWeaponUI* panel = tDChangeWeaponUI.Get()) panel->Hide();
}

} // namespace Quarn::Controller
