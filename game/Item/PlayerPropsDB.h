#pragma once
#include "game/Item/SimpleItem.h"

#include <vector>

namespace Quarn::Item {

// A list of items with amounts.
struct PlayerPropsDB {
    std::vector<SimpleItem> PlayerOwnProps;
};

} // namespace Quarn::Item
