#pragma once
// A slot of the equipment panel: it accepts only gear of its own part, and equips what is dropped on it.
#include "game/Item/EquipmentPart.h"
#include "game/Ui/Slot.h"

namespace Quarn::Ui {

class EquipmentSlot : public Slot {
public:
    Item::EquipmentPart armorPart = Item::EquipmentPart::Head;

    void OnDrop(engine::PointerEventData& e) override;
};

} // namespace Quarn::Ui
