#pragma once
#include "engine/core/Component.h"

namespace Quarn::Ui {

// Turns world-space UI toward the main camera every frame.
class UiLookAtCamera : public engine::Component {
protected:
    void LateUpdate() override;
};

} // namespace Quarn::Ui
