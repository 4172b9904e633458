#pragma once
#include "game/Item/ConsumablesDB.h"

namespace Quarn::Item {

// Medicine.
struct DrugDB : ConsumablesDB {
    // Health restored by one use.
    float ReplyHealth = 0;
    float DrugStoreValue = 0;
};

} // namespace Quarn::Item
