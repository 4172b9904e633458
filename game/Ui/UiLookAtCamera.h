#pragma once
#include "engine/core/Component.h"

namespace Quarn::Ui {

// Turns world-space UI toward the main camera every frame. UI is drawn on the side its forward axis points
// away from, so the object looks along the line from the camera through it: its face is toward the
// camera and its text reads the right way round (a forward axis aimed at the camera would show it mirrored).
class UiLookAtCamera : public engine::Component {
protected:
    void LateUpdate() override;
};

} // namespace Quarn::Ui
