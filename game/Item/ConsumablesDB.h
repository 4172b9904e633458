/*
 * Item record that tells food from drugs, with food as the default.
 */
#pragma once
#include "game/Item/ItemDB.h"

namespace Quarn::Item {

struct ConsumablesDB : ItemDB {
    enum class ConsumablesType { food = 0, Drug = 1 };

    ConsumablesType consumablesType = ConsumablesType::food;
};

} // namespace Quarn::Item
