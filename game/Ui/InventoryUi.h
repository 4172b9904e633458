/*
 * Adds opening, closing and toggling to a slot panel, both as direct calls and as named messages.
 */
#pragma once
// The backpack panel.
#include "game/Ui/SlotParentUi.h"

namespace Quarn::Ui {

class InventoryUi : public SlotParentUi {
public:
    void OpenInventoryUi();
    void CloseInventoryUi();
    void ToggleInventoryUi();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Ui
