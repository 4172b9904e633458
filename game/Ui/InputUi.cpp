/*
 * Looks up the equipped gun through the shared UI manager, once, so equipping a gun later does not
 * change the buttons here.
 */
#include "game/Ui/InputUi.h"

#include "engine/core/GameObject.h"
#include "game/Controller/EquipController.h"
#include "game/Item/Gun.h"
#include "game/Ui/UiManager.h"

namespace Quarn::Ui {

void InputUi::Start() {
    const UiManager* ui = UiManager::_Instacne;
    Controller::EquipController* equip = ui ? ui->equipController.Get() : nullptr;
    // Without a manager or equip controller, both objects keep their current active state.
    if (!equip) return;
    const bool gun = static_cast<bool>(equip->EquipedGun);
    if (engine::GameObject* aim = AimInput.Get()) aim->SetActive(gun);
    if (engine::GameObject* reload = ReloadInput.Get()) reload->SetActive(gun);
}

} // namespace Quarn::Ui
