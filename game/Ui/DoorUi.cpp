/*
 * Registers each door found at start with this button, then hides it until a door shows it.
 */
#include "game/Ui/DoorUi.h"

#include "engine/core/Scene.h"
#include "game/CanInteractive/Door.h"
#include "game/Ui/PromptButtons.h"

namespace Quarn::Ui {

void DoorUi::Start() {
    for (CanInteractive::Door* door : scene().FindObjectsOfType<CanInteractive::Door>())
        ShowWhileInside(*door, gameObject());
    gameObject().SetActive(false);
}

} // namespace Quarn::Ui
