/*
 * Consumable record with separate hunger and water figures, all 0 until set.
 */
#pragma once
#include "game/Item/ConsumablesDB.h"

namespace Quarn::Item {

struct FoodDB : ConsumablesDB {
    float ReplyHunger = 0;
    float ReplyWater = 0;
    float FoodStoreValue = 0;
    float WaterStoreValue = 0;
};

} // namespace Quarn::Item
