/*
 * Fills the item popup from one entity's record: texts first, then the description box's size,
 * then the action buttons. TypeParts turns the record's kind into the two halves of the type
 * label, used by both the popup and the static TypeLabel. A button needs agreement from two sides,
 * the record's own permission and the show flag set on this popup, so panels can share this code
 * with different buttons.
 */
#include "game/Ui/Details.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Item/ConsumablesDB.h"
#include "game/Item/GunDB.h"
#include "game/Ui/ShortFloat.h"

namespace Quarn::Ui {

namespace {

// Casts to the gun or consumable record only once the kind is known. A weapon that isn't a gun
// keeps an empty second half, so its label reads 武器- with nothing after the dash.
std::pair<std::string, std::string> TypeParts(const Item::ItemDB& record) {
    switch (record.ItemType) {
    case Item::ItemType::Weaponn: {
        std::string second;
        if (const auto* gun = record.As<Item::GunDB>(); gun && gun->weaponType == Item::WeaponType::Gun) {
            switch (gun->gunType) {
            case Item::GunType::AssaultRifle:
                second = "突击步枪";
                break;
            case Item::GunType::Shotgun:
                second = "霰弹枪";
                break;
            case Item::GunType::Pistol:
                second = "手枪";
                break;
            case Item::GunType::MachineGun:
                second = "机枪";
                break;
            case Item::GunType::Submachine:
                second = "冲锋枪";
                break;
            // No word for this kind: it gets the same bare label as a melee weapon.
            case Item::GunType::Rifle:
                break;
            }
        }
        return {"武器", second};
    }
    case Item::ItemType::Consumables: {
        const auto* consumable = record.As<Item::ConsumablesDB>();
        if (!consumable) return {"消耗品", ""};
        return {"消耗品", consumable->consumablesType == Item::ConsumablesDB::ConsumablesType::Drug ? "药品" : "食物"};
    }
    case Item::ItemType::Ammo:
        return {"弹药", ""};
    default:
        return {"", ""};
    }
}

void ShowButton(const engine::Ref<engine::GameObject>& button, bool on) {
    if (engine::GameObject* b = button.Get()) b->SetActive(on);
}

} // namespace

std::string Details::TypeLabel(const Item::ItemDB& record) {
    auto [first, second] = TypeParts(record);
    return first + "-" + second;
}

void Details::UpdateDetails(const Item::ItemEntityPtr& itemEntity) {
    // Returns before anything is written, so the texts and buttons keep the previous item's state.
    if (!itemEntity || !itemEntity->itemDB) return;
    const Item::ItemDB& record = *itemEntity->itemDB;
    std::tie(itemTypeString1, itemTypeString2) = TypeParts(record);
    if (engine::Text* name = ItemName.Get()) name->SetText(record.ItemName);
    if (engine::Text* type = ItemType.Get()) type->SetText(itemTypeString1 + "-" + itemTypeString2);
    if (engine::Text* weight = Weight.Get()) weight->SetText(ShortFloat(record.ItemWeight) + "kg");
    if (engine::Text* describe = Describe.Get()) {
        describe->SetText(record.ItemDescribe);
        engine::RectTransform* background = DescribeBackground.Get();
        if (engine::RectTransform* textRect = DescribeTextRect.Get(); background && textRect) {
            // The text's rectangle takes the wrapped text's height; the background that plus a margin.
            textRect->SetSizeDelta({textRect->sizeDelta().x, describe->preferredHeight()});
            // Reads the height back after the resize above, so the order matters: a text rectangle
            // 40 high with a LineSpace of 8 gives a background of 56.
            background->SetSizeDelta({background->sizeDelta().x, textRect->height() + 2 * LineSpace});
        }
    }
    ShowButton(EquipBtn, record.CanEquip && showEquipBtn);
    ShowButton(UseBtn, record.CanUse && showUseBtn);
    ShowButton(DropBtn, record.CanDrop && showDropBtn);
    ShowButton(DestoryBtn, record.CanDestory && showDestoryBtn);
    // Depends on the popup alone; no flag of the record is consulted.
    if (IsPickupUi && showPickupBtn) ShowButton(PickupBtn, true);
}

} // namespace Quarn::Ui
