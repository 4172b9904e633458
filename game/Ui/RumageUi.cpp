/*
 * Hooks this button to each loot box found at Start; other crates and boxes without a trigger are
 * skipped.
 */
#include "game/Ui/RumageUi.h"

#include "engine/core/Scene.h"
#include "game/CanInteractive/LootBox.h"
#include "game/Ui/PromptButtons.h"

namespace Quarn::Ui {

void RumageUi::Start() {
    for (CanInteractive::Box* crate : scene().FindObjectsOfType<CanInteractive::Box>())
        if (dynamic_cast<CanInteractive::LootBox*>(crate) && crate->Triger) ShowWhileInside(*crate, gameObject());
    gameObject().SetActive(false);
}

} // namespace Quarn::Ui
