/*
 * Decides what dropping an item widget on a slot does. Both ends must resolve to a panel before
 * anything happens. Within one container the two indices are passed to Replace; gear from the
 * equipment panel is unequipped into this slot's index; other drops change nothing.
 */
#include "game/Ui/Slot.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/Controller/EquipController.h"
#include "game/Inventory/Inventory.h"
#include "game/Ui/SlotParentUi.h"
#include "game/Ui/SlotUi.h"

namespace Quarn::Ui {

void Slot::Start() {
    if (!image) image = GetComponent<engine::Image>();
}

SlotParentUi* Slot::Panel() const {
    return gameObject().GetComponentInParent<SlotParentUi>(true);
}

Inventory::Inventory* Slot::Container() const {
    const SlotParentUi* panel = Panel();
    // A slot only ever holds its panel's container; once that is gone, so is the slot's.
    return panel && _Inventory == panel->Container() ? _Inventory : nullptr;
}

SlotUi* Slot::DraggedItem(const engine::PointerEventData& e) {
    engine::GameObject* dragged = e.pointerDrag.Get();
    SlotUi* widget = dragged ? dragged->GetComponent<SlotUi>() : nullptr;
    // A widget without an item yields null, so dragging an empty slot ends in OnDrop's first
    // return.
    return widget && widget->HasItem() ? widget : nullptr;
}

void Slot::OnDrop(engine::PointerEventData& e) {
    SlotUi* source = DraggedItem(e);
    if (!source) return;
    SlotParentUi* sourcePanel = source->slotParentUi.Get();
    SlotParentUi* targetPanel = Panel();
    const SlotUi* target = _slotUi.Get();
    if (!sourcePanel || !targetPanel || !target) return;
    const Slot* sourceSlot = source->slot.Get();
    Inventory::Inventory* container = Container();
    // The panel type alone is not enough: backpack and crate panels share one, so the containers
    // are compared too. A drag from crate to backpack fails here and is not equipment either, so
    // it has no effect.
    if (sourcePanel->slotParentUiType == targetPanel->slotParentUiType && sourceSlot && container &&
        sourceSlot->Container() == container) {
        container->Replace(source->InventoryIndex, target->InventoryIndex);
    } else if (sourcePanel->slotParentUiType == SlotParentUiType::EquipmentSlotParentUi) {
        Controller::EquipController* equip = targetPanel->equipController.Get();
        // This refreshes the receiving panel; the dragged widget's OnEndDrag refreshes the one it
        // came from.
        if (equip && equip->UnEquip(source->_itemEntity, target->InventoryIndex)) targetPanel->UpdateSlots();
    }
}

} // namespace Quarn::Ui
