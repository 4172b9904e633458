#pragma once
#include "engine/math/Vector.h"

namespace Quarn::Building {

// Carried with the store's content; the rates in use are the store's own.
struct GroceryStorLevel1DB {
    engine::Vector2 WoodExchange, GoldExchange;
};

} // namespace Quarn::Building
