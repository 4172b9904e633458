#pragma once
// The store's two trades; it sits beside a plain Building, and a tap on the store opens the trading
// panel instead of the details panel.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Quarn::Building {

class GroceryStoreBuilding : public engine::Component {
public:
    // x: gold paid, y: wood received.
    engine::Vector2 WoodExchange{50, 40};
    // x: wood paid, y: gold received.
    engine::Vector2 GoldExchange{50, 40};
};

} // namespace Quarn::Building
