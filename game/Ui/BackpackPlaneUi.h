#pragma once
#include "engine/core/Component.h"

namespace Quarn::Ui {

class InventoryUi;

// The backpack screen of the main menu.
class BackpackPlaneUi : public engine::Component {
public:
    engine::Ref<InventoryUi> inventoryUi;
};

} // namespace Quarn::Ui
