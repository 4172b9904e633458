/*
 * Links an interactable to its trigger, either found among its children on waking or built from
 * the prefab on request.
 */
#include "game/CanInteractive/CanInteractive.h"

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "game/CanInteractive/QInteractiveTriger.h"

namespace Quarn::CanInteractive {

void CanInteractive::Awake() {
    // A trigger assigned beforehand is kept. The lookup comes before Init so that overrides can
    // already use Triger.
    if (!Triger) Triger = gameObject().GetComponentInChildren<QInteractiveTriger>(true);
    Init();
}

void CanInteractive::Interactive(engine::Animator*) {}

void CanInteractive::CreateTriger() {
    if (gameObject().GetComponentInChildren<QInteractiveTriger>(true) || !TrigerPrefab) return;
    engine::GameObject& trigger = engine::Instantiate(scene(), *TrigerPrefab, transform().position(),
                                                      transform().rotation(), &transform());
    // Triger ends up null if the prefab carries no such component.
    Triger = trigger.GetComponentInChildren<QInteractiveTriger>(true);
}

bool CanInteractive::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "CreateTriger") return false;
    CreateTriger();
    return true;
}

} // namespace Quarn::CanInteractive
