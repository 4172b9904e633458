/*
 * Sets and clears the player's current interactable as tagged colliders enter and leave. Both
 * contact handlers go through Usable, which finds the interactable if needed and filters out
 * disabled objects and other tags.
 */
#include "game/CanInteractive/QInteractiveTriger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/CanInteractive/CanInteractive.h"
#include "game/Controller/TopDownController.h"

namespace Quarn::CanInteractive {

void QInteractiveTriger::Start() {
    if (!canInteractive) canInteractive = gameObject().GetComponentInParent<CanInteractive>(true);
}

CanInteractive* QInteractiveTriger::Usable(const engine::Collider& other) {
    // Repeats the lookup from Start because a contact may arrive first; once found, the reference
    // is reused.
    if (!canInteractive) canInteractive = gameObject().GetComponentInParent<CanInteractive>(true);
    CanInteractive* target = canInteractive.Get();
    if (!target || !target->CanInterative || other.gameObject().tag() != TrigerTag) return nullptr;
    return target;
}

void QInteractiveTriger::OnTriggerEnter(engine::Collider& other) {
    CanInteractive* target = Usable(other);
    if (!target) return;
    if (auto* player = other.gameObject().GetComponent<Controller::TopDownController>())
        player->CurrentInteractiveObj = target;
    // Fires for a usable contact even when the collider's object has no TopDownController.
    EnterEvent.Invoke();
}

void QInteractiveTriger::OnTriggerExit(engine::Collider& other) {
    if (!Usable(other)) return;
    // Whatever was current: of two overlapping triggers, leaving either clears it.
    if (auto* player = other.gameObject().GetComponent<Controller::TopDownController>())
        player->CurrentInteractiveObj = nullptr;
    ExitEvent.Invoke();
}

} // namespace Quarn::CanInteractive
