#pragma once
// The equipment panel: one slot per armour place and one per weapon place.
#include "game/Ui/SlotParentUi.h"

namespace Quarn::Ui {

class EquipmentSlot;

class EquipmentUi : public SlotParentUi {
public:
    EquipmentUi() { slotParentUiType = SlotParentUiType::EquipmentSlotParentUi; }

    engine::Ref<EquipmentSlot> BodyArmor, FaceArmor, HandArmor, HeadArmor, KnapsackArmor, LegArmor, ShoesArmor,
        TopsArmor, LongWeapon, MeleeWeapon;

    // Each slot shows what is worn or held in its place.
    void UpdateSlots() override;
};

} // namespace Quarn::Ui
