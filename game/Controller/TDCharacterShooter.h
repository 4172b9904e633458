#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Layers.h"
#include "engine/math/Vector.h"
#include "game/Ai/TargetCheckMode.h"

#include <limits>
#include <string>

namespace Quarn::Item {
struct GunDB;
struct WeaponDB;
} // namespace Quarn::Item
namespace Quarn::Ai {
class QAIBase;
}
namespace Quarn::Loots {
class TDWeaponLoot;
}
namespace Quarn::Ui {
class TDChangeWeaponUI;
}

namespace Quarn::Controller {

class CharacterMotor;

// Fires by itself: every FlameUpdate frames it looks for an enemy within the carried gun's range,
// keeps it while it lives and stays in range, and shoots a pooled projectile at it whenever the gun's
// shot interval has passed. Ammunition is not counted.
class TDCharacterShooter : public engine::Component {
public:
    const Item::GunDB* CurGun = nullptr;
    engine::Ref<engine::Transform> FirePointer;
    engine::LayerMask EnemyLayer;
    Ai::TargetCheckMode targetCheckMode = Ai::TargetCheckMode::Closer;
    float FlameUpdate = 60;
    std::string FireEffectPool;
    engine::Vector3 FireEffectOffest;
    float FireEffectScale = 1;
    engine::EventHook<> ChangeWeaponEvent;
    engine::Ref<Ui::TDChangeWeaponUI> tDChangeWeaponUI;
    float LastFireTime = 0;
    engine::Ref<Ai::QAIBase> CurTarget;
    bool ReSearchTarget = true;
    engine::Ref<Loots::TDWeaponLoot> CurTDWeaponLoot;
    engine::Ref<CharacterMotor> controller;
    // The farthest it fires at whatever the gun's range: what the view shows around the player, so
    // that the fights it starts happen on screen (the gun keeps its full range in the hands).
    float MaxRange = std::numeric_limits<float>::infinity();
    // How far it looks and fires: the gun's range, at most MaxRange.
    float Range() const;

    void ChangeWeapon(const Item::WeaponDB* weaponDB);
    void ShowChangeUi(const Item::WeaponDB* weaponDB, Loots::TDWeaponLoot* loot);
    void HideChangeUi();

    // The search: the agent on a collider of EnemyLayer within the gun's range, or null.
    Ai::QAIBase* CheckEnemy();
    // One shot at CurTarget.
    void AutoFire();

protected:
    void Start() override;
    void Update() override;

private:
    bool CheckFrame() const;
};

} // namespace Quarn::Controller
