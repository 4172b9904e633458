#include "game/Ui/EquipmentSlot.h"

#include "game/Controller/EquipController.h"
#include "game/Inventory/Inventory.h"
#include "game/Item/EquipItemDB.h"
#include "game/Ui/SlotParentUi.h"
#include "game/Ui/SlotUi.h"

namespace Quarn::Ui {

void EquipmentSlot::OnDrop(engine::PointerEventData& e) {
    SlotUi* source = DraggedItem(e);
    if (!source) return;
    const Item::ItemEntityPtr entity = source->_itemEntity;
    const auto* gear = entity->itemDB->As<Item::EquipItemDB>();
    if (!gear || gear->equipmentPart != armorPart) return;
    SlotParentUi* panel = Panel();
    Controller::EquipController* equip = panel ? panel->equipController.Get() : nullptr;
    if (!equip || !equip->Equiop(entity)) return;
    if (SlotUi* mine = _slotUi.Get()) mine->UpdateSlot(entity);
    // Equipping a weapon takes it out of the backpack already and may put the replaced one in that
    // very slot, which then stays.
    const Slot* from = source->slot.Get();
    Inventory::Inventory* container = from ? from->Container() : nullptr;
    if (container && container->Get(source->InventoryIndex) == entity) container->Remove(source->InventoryIndex);
}

} // namespace Quarn::Ui
