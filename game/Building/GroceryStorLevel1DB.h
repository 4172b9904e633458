#pragma once
#include "engine/math/Vector.h"

namespace Quarn::Building {

// The store's first-level rates as its content gives them; the store trades at its own copy of them.
struct GroceryStorLevel1DB {
    engine::Vector2 WoodExchange, GoldExchange;
};

} // namespace Quarn::Building
