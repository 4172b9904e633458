/*
 * Polls Escape each frame and switches the settings panel; with the death screen active or no
 * panel set it returns before the click sound plays.
 */
#include "game/Ui/PauseKey.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/Ui/SetUpUi.h"
#include "game/Ui/UiManager.h"

namespace Quarn::Ui {

void PauseKey::Update() {
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    if (engine::GameObject* death = DeathScreen.Get(); death && death->activeInHierarchy()) return;
    SetUpUi* setUp = SetUp.Get();
    if (!setUp) return;
    if (UiManager* ui = UiManager::_Instacne) ui->PlayClickSound();
    setUp->SwitchSetUp();
}

} // namespace Quarn::Ui
