#pragma once
// The trigger volume of an interactable: while a collider with the player's tag stands inside, that
// player's controller has the interactable as its current one.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"

#include <string>

namespace Quarn::CanInteractive {

class CanInteractive;

class QInteractiveTriger : public engine::Component {
public:
    // Tag of the colliders that may interact.
    std::string TrigerTag = "Player";
    // Its interactable; when unset, the first one on this object or its parents.
    engine::Ref<CanInteractive> canInteractive;
    engine::EventHook<> EnterEvent;
    engine::EventHook<> ExitEvent;
    engine::EventHook<> CompleteEnterEvent;
    engine::EventHook<> CompleteExitEvent;

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    // The interactable when the player may use it now, else null. A contact can come before Start.
    CanInteractive* Usable(const engine::Collider& other);
};

} // namespace Quarn::CanInteractive
