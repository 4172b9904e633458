#pragma once

namespace Quarn::Ui {

enum class SlotParentUiType {
    InventorySlotParentUi = 0, // the backpack and crate panels
    EquipmentSlotParentUi = 1, // the equipment panel
};

} // namespace Quarn::Ui
