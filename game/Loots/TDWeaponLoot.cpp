/*
 * Offers a ground weapon through the collector's exchange panel. Entering records the collector,
 * sets the animation bool and shows the panel; staying withdraws the offer once the motor's
 * ActiveController is unset; leaving clears that state and hides the panel. Unlike the base class,
 * entering does not raise PickEvent.
 */
#include "game/Loots/TDWeaponLoot.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "game/Controller/CharacterMotor.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/WeaponDB.h"

namespace Quarn::Loots {

namespace {
// Searches upwards from the collider, because the shooter may sit on a parent object.
Controller::TDCharacterShooter* ShooterOf(engine::GameObject& go) {
    return go.GetComponentInParent<Controller::TDCharacterShooter>(true);
}
} // namespace

void TDWeaponLoot::SetAnimatorBool(bool on) const {
    if (AnimatorName.empty()) return;
    if (engine::Animator* a = animator.Get()) a->SetBool(AnimatorName, on);
}

void TDWeaponLoot::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!CheckTag(go.tag())) return;
    CurActive = &go;
    TrigetObj = &go;
    SetAnimatorBool(true);
    IsActive = true;
    if (Controller::TDCharacterShooter* shooter = ShooterOf(go)) {
        // Null when the roll left no record or one that is not a weapon; the panel is asked to
        // show either way.
        const Item::WeaponDB* weapon =
            CurPickupItem.itemDB ? CurPickupItem.itemDB->As<Item::WeaponDB>() : nullptr;
        shooter->ShowChangeUi(weapon, this);
    }
}

// The player who got into a vehicle while standing here is no longer offered the gun.
void TDWeaponLoot::OnTriggerStay(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!CheckTag(go.tag())) return;
    const auto* motor = go.GetComponentInParent<Controller::CharacterMotor>(true);
    if (!motor || motor->ActiveController) return;
    IsActive = false;
    if (Controller::TDCharacterShooter* shooter = ShooterOf(go)) shooter->HideChangeUi();
}

void TDWeaponLoot::OnTriggerExit(engine::Collider& other) {
    // The base call raises LeaveEvent, which this override would otherwise lose.
    TDLoot::OnTriggerExit(other);
    engine::GameObject& go = other.gameObject();
    if (!CheckTag(go.tag())) return;
    CurActive = nullptr;
    IsActive = false;
    SetAnimatorBool(false);
    if (Controller::TDCharacterShooter* shooter = ShooterOf(go)) shooter->HideChangeUi();
}

} // namespace Quarn::Loots
