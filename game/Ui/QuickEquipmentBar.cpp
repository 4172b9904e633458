/*
 * Mirrors an EquipController's gun and melee weapon in icons, sliders and a round count. Update
 * compares the equipped weapons with those last shown and calls UpdateQuickSlot when they differ,
 * so unchanged frames skip that work. The round count is rewritten on each frame with a gun
 * equipped.
 */
#include "game/Ui/QuickEquipmentBar.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Controller/EquipController.h"
#include "game/Item/Gun.h"
#include "game/Item/MeleeWeapon.h"

namespace Quarn::Ui {

namespace {
template <class T> void Show(const engine::Ref<T>& part, bool on) {
    if (T* p = part.Get()) p->gameObject().SetActive(on);
}
void ShowIcon(const engine::Ref<engine::Image>& image, const Item::ItemDB* record) {
    // A missing record leaves the sprite as it was.
    if (engine::Image* i = image.Get(); i && record) i->SetSprite(engine::SpriteRegistry::Find(record->ItemIcon));
}
} // namespace

void QuickEquipmentBar::UpdateQuickSlot() {
    const Controller::EquipController* equip = equipController.Get();
    // Without a controller both weapons read as null, so the parts of both slots are hidden.
    const Item::Gun* gun = equip ? equip->EquipedGun.Get() : nullptr;
    if (gun) ShowIcon(LongRangeImage, gun->weaponDB);
    Show(LongRangeImage, gun != nullptr);
    Show(LongRangeDurable, gun != nullptr);
    Show(BulletAmountText, gun != nullptr);
    Show(BulletAmountImage, gun != nullptr);
    const Item::MeleeWeapon* melee = equip ? equip->EquipedMeleeWeapon.Get() : nullptr;
    if (melee) ShowIcon(MeleeImage, melee->weaponDB);
    Show(MeleeImage, melee != nullptr);
    Show(MeleeDurable, melee != nullptr);
    // Update only compares these addresses and never dereferences them, so they may outlive the
    // weapons.
    shownGun_ = gun;
    shownMelee_ = melee;
}

void QuickEquipmentBar::Update() {
    const Controller::EquipController* equip = equipController.Get();
    if (!equip) return;
    if (equip->EquipedGun.Get() != shownGun_ || equip->EquipedMeleeWeapon.Get() != shownMelee_) UpdateQuickSlot();
    if (!equip->EquipedGun) return;
    if (engine::Text* count = BulletAmountText.Get()) count->SetText(std::to_string(equip->CurrtentGunAllBullet));
}

bool QuickEquipmentBar::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "UpdateQuickSlot") return false;
    UpdateQuickSlot();
    return true;
}

} // namespace Quarn::Ui
