/*
 * Ties an object's visibility to the item's trigger through enter and exit listeners.
 */
#include "game/CanInteractive/Loot.h"

#include "engine/core/GameObject.h"
#include "game/CanInteractive/QInteractiveTriger.h"

namespace Quarn::CanInteractive {

void Loot::SetTrigerEvent(engine::GameObject* obj) {
    QInteractiveTriger* trigger = Triger.Get();
    // Triger must be set before this call, or no listener is added. Each further call adds another
    // pair.
    if (!trigger) return;
    engine::Ref<engine::GameObject> shown(obj);
    trigger->EnterEvent.AddListener([shown] {
        if (engine::GameObject* o = shown.Get()) o->SetActive(true);
    });
    trigger->ExitEvent.AddListener([shown] {
        if (engine::GameObject* o = shown.Get()) o->SetActive(false);
    });
}

} // namespace Quarn::CanInteractive
