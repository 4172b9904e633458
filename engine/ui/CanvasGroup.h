#pragma once
// Settings for a whole subtree of UI: its alpha multiplies every graphic below it, and it can stop the
// subtree from taking pointer hits or from being interactable.
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) {
        blocksRaycasts_ = on;
        UiChanged();
    }

    // Whether the groups on `object` and above it let it be interacted with.
    static bool AllowsInteraction(const GameObject& object);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

// Clips its object's children to its rectangle, for drawing and for pointer hits (scroll views).
class RectMask : public Component {};

} // namespace engine
