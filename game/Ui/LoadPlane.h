#pragma once
// The loading panel: shown when a scene load starts, it marks itself to survive loads when it starts, so
// that it covers the next scene as it comes up. That scene builds a panel of its own, so the carried one
// takes itself away on the new scene's first frame.
#include "engine/core/Component.h"

namespace Quarn::Ui {

class LoadPlane : public engine::Component {
protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    bool started_ = false;
    // Woken again after it started: a scene load carried it into the next scene.
    bool carried_ = false;
};

} // namespace Quarn::Ui
