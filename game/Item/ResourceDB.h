#pragma once
#include "game/Item/ItemDB.h"

namespace Quarn::Item {

// A material. It has no use in the backpack; the base's gold and wood come from ground pickups.
struct ResourceDB : ItemDB {};

} // namespace Quarn::Item
