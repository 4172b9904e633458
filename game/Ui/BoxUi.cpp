/*
 * Ties the crate panel to its container: it starts hidden without one, raises events on opening
 * and closing, and closes once the container is gone or disabled.
 */
#include "game/Ui/BoxUi.h"

#include "engine/core/GameObject.h"
#include "game/Inventory/Inventory.h"

namespace Quarn::Ui {

void BoxUi::Start() {
    if (!Container()) gameObject().SetActive(false);
}

void BoxUi::Open(std::vector<Item::ItemEntityPtr>& itemEntities, const std::string& ContainerName,
                 Inventory::Inventory* inventory) {
    SlotParentUi::Open(itemEntities, ContainerName, inventory);
    OpenEvent.Invoke();
}

void BoxUi::close() {
    SlotParentUi::close();
    CloseEvent.Invoke();
}

void BoxUi::Update() {
    const Inventory::Inventory* crate = Container();
    // A null container casts to null, so having none closes the panel as well.
    const auto* owner = dynamic_cast<const engine::Component*>(crate);
    if (!owner || !owner->isActiveAndEnabled()) close();
}

} // namespace Quarn::Ui
