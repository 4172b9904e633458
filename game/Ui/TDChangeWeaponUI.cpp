/*
 * Puts a weapon offer on screen and hands it to the current player's shooter when it is accepted.
 * Show stores the offer that ChangeWeapon later passes on, and UI messages reach ChangeWeapon and
 * Hide by name through OnMessage.
 */
#include "game/Ui/TDChangeWeaponUI.h"

#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/WeaponDB.h"
#include "game/Manager/GameManager.h"

namespace Quarn::Ui {

void TDChangeWeaponUI::Show(const Item::WeaponDB* weaponDB) {
    gameObject().SetActive(true);
    CurWeapon = weaponDB;
    if (engine::Image* icon = WeaponIcon.Get())
        icon->SetSprite(weaponDB ? engine::SpriteRegistry::Find(weaponDB->ItemIcon) : nullptr);
    if (engine::Text* label = WeaponName.Get()) label->SetText(weaponDB ? weaponDB->ItemName : std::string());
}

void TDChangeWeaponUI::Hide() {
    // Only the panel goes; CurWeapon keeps its value until the next Show.
    gameObject().SetActive(false);
}

void TDChangeWeaponUI::ChangeWeapon() {
    if (!CurWeapon) return;
    // The player is looked up on every call because entering or leaving a vehicle changes the game
    // manager's Player.
    const Manager::GameManager* game = Manager::GameManager::Instance;
    engine::GameObject* player = game ? game->Player.Get() : nullptr;
    if (auto* shooter = player ? player->GetComponent<Controller::TDCharacterShooter>() : nullptr)
        shooter->ChangeWeapon(CurWeapon);
}

bool TDChangeWeaponUI::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "ChangeWeapon")
        ChangeWeapon();
    else if (name == "Hide")
        Hide();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
