#pragma once
#include "game/Item/ItemDB.h"

namespace Quarn::Item {

// A kind of item with an amount.
struct SimpleItem {
    const ItemDB* itemDB = nullptr;
    int Amount = 0;
};

} // namespace Quarn::Item
