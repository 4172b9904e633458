/*
 * Redraws the whole panel from the equip controller, which holds the truth about worn gear; the
 * slots are only a view of it. Armour entities are read directly, weapons through the gun or melee
 * object in hand.
 */
#include "game/Ui/EquipmentUi.h"

#include "game/Controller/EquipController.h"
#include "game/Item/Gun.h"
#include "game/Item/MeleeWeapon.h"
#include "game/Ui/EquipmentSlot.h"
#include "game/Ui/SlotUi.h"

namespace Quarn::Ui {

namespace {
// A slot or widget that isn't wired is skipped, so the others still update.
void ShowIn(const engine::Ref<EquipmentSlot>& slot, const Item::ItemEntityPtr& entity) {
    if (EquipmentSlot* s = slot.Get())
        if (SlotUi* widget = s->_slotUi.Get()) widget->UpdateSlot(entity);
}
} // namespace

void EquipmentUi::UpdateSlots() {
    const Controller::EquipController* equip = equipController.Get();
    if (!equip) return;
    ShowIn(BodyArmor, equip->BodyArmor);
    ShowIn(FaceArmor, equip->FaceArmor);
    ShowIn(HandArmor, equip->HandArmor);
    ShowIn(HeadArmor, equip->HeadArmor);
    ShowIn(KnapsackArmor, equip->KnapsackArmor);
    ShowIn(LegArmor, equip->LegArmor);
    ShowIn(ShoesArmor, equip->ShoesArmor);
    ShowIn(TopsArmor, equip->TopsArmor);
    const Item::Gun* gun = equip->EquipedGun.Get();
    // With no gun held, null is still passed on, so the slot is updated rather than skipped.
    ShowIn(LongWeapon, gun ? gun->_itemEntity : nullptr);
    const Item::MeleeWeapon* melee = equip->EquipedMeleeWeapon.Get();
    ShowIn(MeleeWeapon, melee ? melee->_itemEntity : nullptr);
}

} // namespace Quarn::Ui
