#pragma once
// Wires a prompt button to an interactable's trigger: entering shows the button, leaving hides it.
#include "engine/core/GameObject.h"
#include "game/CanInteractive/CanInteractive.h"
#include "game/CanInteractive/QInteractiveTriger.h"

namespace Quarn::Ui {

inline void ShowWhileInside(CanInteractive::CanInteractive& target, engine::GameObject& button) {
    CanInteractive::QInteractiveTriger* trigger = target.Triger.Get();
    if (!trigger) return;
    engine::Ref<engine::GameObject> shown(button);
    trigger->EnterEvent.AddListener([shown] {
        if (engine::GameObject* b = shown.Get()) b->SetActive(true);
    });
    trigger->ExitEvent.AddListener([shown] {
        if (engine::GameObject* b = shown.Get()) b->SetActive(false);
    });
}

} // namespace Quarn::Ui
