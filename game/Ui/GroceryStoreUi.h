#pragma once
// The store's trading panel: buys wood for gold and gold for wood at the tapped store's rates.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Text;
}
namespace Quarn::Building {
class GroceryStoreBuilding;
}

namespace Quarn::Ui {

class GroceryStoreUi : public engine::Component {
public:
    engine::Ref<engine::Text> WoodExchange_Gold, WoodExchange_Wood;
    engine::Ref<engine::Text> GoldExchange_Wood, GoldExchange_Gold;
    std::string ExchangeGoldSound, ExchangeWoodSound;
    std::string FailSound;

    // Fills the panel for a store; called when the panel opens.
    void UpdateUi(Building::GroceryStoreBuilding& groceryStoreBuilding);
    // The two trade buttons.
    void ExchangeWood();
    void ExchangeGold();

    Building::GroceryStoreBuilding* store() const { return _groceryStoreBuilding.Get(); }

private:
    engine::Ref<Building::GroceryStoreBuilding> _groceryStoreBuilding;
};

} // namespace Quarn::Ui
