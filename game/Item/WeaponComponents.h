#pragma once
#include "game/Item/WeaponComponentsDB.h"
#include "game/Item/WeaponComponentsType.h"

namespace Quarn::Item {

// One attachment place of a gun.
struct WeaponComponents {
    Item::WeaponComponentsType weaponComponentsType = Item::WeaponComponentsType::Magazine;
    const Item::WeaponComponentsDB* WeaponComponentsDB = nullptr;
};

} // namespace Quarn::Item
