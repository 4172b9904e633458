#pragma once
// A button: a click on it raises `onClick` while it is interactable (and no canvas group above it
// forbids interaction). A disabled Button component takes no clicks.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Button : public Component, public IPointerClickHandler {
public:
    EventHook<> onClick;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Interactable, enabled and allowed by every canvas group above it.
    bool IsInteractable() const;

    void OnPointerClick(PointerEventData& e) override;

private:
    bool interactable_ = true;
};

} // namespace engine
