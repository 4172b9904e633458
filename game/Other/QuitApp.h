#pragma once
#include "engine/core/Component.h"

namespace ScreenDamageSpace {

// Quits the game when the escape key (the phone's back button) goes down.
class QuitApp : public engine::Component {
protected:
    void Update() override;
};

} // namespace ScreenDamageSpace
