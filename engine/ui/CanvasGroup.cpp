/*
 * Climbs from the object through its parents and refuses interaction at the first enabled group
 * that is not interactable.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace engine {

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    for (const GameObject* go = &object; go; go = go->parentObject())
        for (const CanvasGroup* g : go->GetComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable()) return false;
    return true;
}

} // namespace engine
