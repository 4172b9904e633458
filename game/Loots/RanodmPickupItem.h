#pragma once
#include "engine/math/Vector.h"

namespace Quarn::Item {
struct ItemDB;
}

namespace Quarn::Loots {

// One weighted entry of a pickup's roll: the record and the bounds of the amount.
struct RanodmPickupItem {
    const Item::ItemDB* itemDB = nullptr;
    engine::Vector2 Amount{1, 1};
    int weight = 0;
};

} // namespace Quarn::Loots
