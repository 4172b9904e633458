#include "game/Item/WeaponShows.h"

namespace Quarn::Item {

void WeaponShows::Start() {
    Gather();
}

// Equipping may come before this component's first frame (the starting kit), so the models are
// gathered on first need as well.
void WeaponShows::Gather() {
    if (gathered_) return;
    gathered_ = true;
    EquipWeapons.clear();
    for (Weapon* w : gameObject().GetComponentsInChildren<Weapon>(true))
        EquipWeapons.emplace_back(w);
}

void WeaponShows::SetActive(const WeaponDB* weaponDB, bool active) {
    Gather();
    if (!weaponDB) return;
    for (const auto& ref : EquipWeapons)
        if (Weapon* w = ref.Get(); w && w->weaponDB == weaponDB) w->gameObject().SetActive(active);
}

void WeaponShows::ShowWeapon(const WeaponDB* weaponDB) {
    SetActive(weaponDB, true);
}

void WeaponShows::HideWeapon(const WeaponDB* weaponDB) {
    SetActive(weaponDB, false);
}

} // namespace Quarn::Item
