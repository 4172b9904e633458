/*
 * Collects the weapon models below this object once, then switches them on or off by the ItemID in
 * their record. Each public call gathers before it looks, so none of them depends on Start having
 * run, and Start itself ends with every gathered model hidden.
 */
#include "game/Item/WeaponHandEquip.h"

namespace Quarn::Item {

void WeaponHandEquip::Start() {
    Gather();
    HideAll();
}

// Equipping may come before this component's first frame (the starting kit), so the models are
// gathered on first need as well.
void WeaponHandEquip::Gather() {
    if (gathered_) return;
    // The list is filled only once, so a model attached later is not found.
    gathered_ = true;
    HandEquipWeapons.clear();
    for (Weapon* w : gameObject().GetComponentsInChildren<Weapon>(true))
        HandEquipWeapons.emplace_back(w);
}

void WeaponHandEquip::SetActive(int WeaponID, bool active) {
    Gather();
    // Every model with this ItemID is switched, while GetWeapon stops at the first.
    for (const auto& ref : HandEquipWeapons)
        if (Weapon* w = ref.Get(); w && w->weaponDB && w->weaponDB->ItemID == WeaponID)
            w->gameObject().SetActive(active);
}

void WeaponHandEquip::ShowWeapon(int WeaponID) {
    SetActive(WeaponID, true);
}

void WeaponHandEquip::HideWeapon(int WeaponID) {
    SetActive(WeaponID, false);
}

Weapon* WeaponHandEquip::GetWeapon(int WeaponID) {
    Gather();
    for (const auto& ref : HandEquipWeapons)
        if (Weapon* w = ref.Get(); w && w->weaponDB && w->weaponDB->ItemID == WeaponID) return w;
    return nullptr;
}

void WeaponHandEquip::HideAll() {
    Gather();
    for (const auto& ref : HandEquipWeapons)
        if (Weapon* w = ref.Get()) w->gameObject().SetActive(false);
}

} // namespace Quarn::Item
