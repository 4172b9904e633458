/*
 * Shows the player's current gun and passes press and release on as two events. Start draws the
 * weapon once; nothing here polls for changes, so UpdateWeapon must be called after a switch.
 */
#include "game/Ui/TDAutoShooterUi.h"

#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/GunDB.h"
#include "game/Manager/GameManager.h"

namespace Quarn::Ui {

void TDAutoShooterUi::Start() {
    UpdateWeapon();
}

void TDAutoShooterUi::UpdateWeapon() {
    const Manager::GameManager* game = Manager::GameManager::Instance;
    engine::GameObject* player = game ? game->Player.Get() : nullptr;
    const auto* shooter = player ? player->GetComponent<Controller::TDCharacterShooter>() : nullptr;
    // A missing manager, player or shooter ends up as null here and is shown like having no
    // weapon.
    const Item::GunDB* gun = shooter ? shooter->CurGun : nullptr;
    engine::Image* icon = WeaponIcon.Get();
    engine::Text* label = WeaponName.Get();
    if (gun) {
        if (icon) {
            // White also restores the alpha that the branch without a gun sets to 0; otherwise the
            // icon would stay invisible after arming.
            icon->SetColor(engine::Color::White());
            icon->SetSprite(engine::SpriteRegistry::Find(gun->ItemIcon));
        }
        if (label) label->SetText(gun->ItemName);
        return;
    }
    if (label) label->SetText("无武器");
    if (icon) icon->SetAlpha(0);
}

void TDAutoShooterUi::OnPointerDown(engine::PointerEventData&) {
    PointerDownEvent.Invoke();
}
void TDAutoShooterUi::OnPointerUp(engine::PointerEventData&) {
    PointerUpEvent.Invoke();
}

} // namespace Quarn::Ui
