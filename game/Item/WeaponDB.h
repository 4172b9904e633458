#pragma once
#include "game/Item/EquipItemDB.h"
#include "game/Item/WeaponType.h"

namespace Quarn::Item {

struct WeaponDB : EquipItemDB {
    // Picks the gun or the melee path of equipping.
    WeaponType weaponType = WeaponType::Gun;
    // Fed to the player animator's "WeanponId" while a gun of this record is held.
    float WeaponID = 0;
};

} // namespace Quarn::Item
