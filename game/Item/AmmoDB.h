/*
 * Item record for ammunition; Gun compares ammoType with its own when it searches the backpack.
 */
#pragma once
#include "game/Item/AmmoType.h"
#include "game/Item/ItemDB.h"

namespace Quarn::Item {

struct AmmoDB : ItemDB {
    AmmoType ammoType = AmmoType::_762mm;
};

} // namespace Quarn::Item
