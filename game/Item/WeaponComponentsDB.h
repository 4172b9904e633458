/*
 * Base record shared by the attachment kinds.
 */
#pragma once
#include "game/Item/ItemDB.h"
#include "game/Item/WeaponComponentsType.h"
#include "game/Item/WeaponType.h"

namespace Quarn::Item {

// A weapon attachment.
struct WeaponComponentsDB : ItemDB {
    // Set by the catalogue from the record class; an entry that names it is rejected.
    Item::WeaponComponentsType WeaponComponentsType = Item::WeaponComponentsType::Magazine;
    WeaponType weaponType = WeaponType::Gun;
};

} // namespace Quarn::Item
