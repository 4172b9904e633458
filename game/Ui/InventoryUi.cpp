/*
 * Opens and closes the panel by activating its own object, with an event for each, and leaves the
 * slots and item details to the base class.
 */
#include "game/Ui/InventoryUi.h"

#include "engine/core/GameObject.h"

namespace Quarn::Ui {

void InventoryUi::OpenInventoryUi() {
    // The panel is active before the listeners run and the slots are refreshed.
    gameObject().SetActive(true);
    OpenEvent.Invoke();
    UpdateSlots();
}

void InventoryUi::CloseInventoryUi() {
    // Details are closed first, while the panel is still active.
    CloseDetails();
    gameObject().SetActive(false);
    CloseEvent.Invoke();
}

void InventoryUi::ToggleInventoryUi() {
    if (IsShown())
        CloseInventoryUi();
    else
        OpenInventoryUi();
}

bool InventoryUi::OnMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == "OpenInventoryUi")
        OpenInventoryUi();
    else if (name == "CloseInventoryUi")
        CloseInventoryUi();
    else if (name == "ToggleInventoryUi")
        ToggleInventoryUi();
    else
        return SlotParentUi::OnMessage(name, arg);
    return true;
}

} // namespace Quarn::Ui
