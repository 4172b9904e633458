/*
 * Fills a panel with the current gun's icon, texts and figures, and shows or hides it by
 * activating its own object. The values are copied to the widgets once per call, so a panel left
 * open has to be shown again to follow a change of gun.
 */
#include "game/Ui/ItemDetails.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/GunDB.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Manager/GameManager.h"
#include "game/Ui/ShortFloat.h"

namespace Quarn::Ui {

void ItemDetails::ShowItemDetails() {
    const Controller::TDCharacterShooter* auto_ = shooter.Get();
    // The assigned shooter takes precedence; without one, the player known to the game manager is
    // searched, and any missing link leaves this null.
    if (!auto_)
        if (const Manager::GameManager* game = Manager::GameManager::Instance)
            if (const engine::GameObject* player = game->Player.Get())
                auto_ = player->GetComponent<Controller::TDCharacterShooter>();
    const Item::GunDB* gun = auto_ ? auto_->CurGun : nullptr;
    // With no gun, nothing is touched: a hidden panel stays hidden and an open one keeps its last
    // contents.
    if (!gun) return;
    gameObject().SetActive(true);
    // Each widget is optional, so a panel may leave out some of them.
    if (engine::Image* icon = WeaponIcon.Get()) icon->SetSprite(engine::SpriteRegistry::Find(gun->ItemIcon));
    if (engine::Text* t = WeaponDescribe.Get()) t->SetText(gun->ItemDescribe);
    // The record's own asset name, not its display name.
    if (engine::Text* t = WeaponName.Get()) t->SetText(std::string(Item::ItemCatalogue::Shared().IdOf(gun)));
    if (engine::Text* t = WeaponCd.Get()) t->SetText(ShortFloat(gun->ShootSpeed));
    if (engine::Text* t = WeaponRange.Get()) t->SetText(ShortFloat(gun->GunRange));
    if (engine::Text* t = WeaponDamage.Get()) t->SetText(ShortFloat(gun->Damage));
}

void ItemDetails::HideItemDetails() {
    gameObject().SetActive(false);
}

bool ItemDetails::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "ShowItemDetails")
        ShowItemDetails();
    else if (name == "HideItemDetails")
        HideItemDetails();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
