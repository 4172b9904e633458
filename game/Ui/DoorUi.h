#pragma once
// The door button: shown while the player stands at a door.
#include "engine/core/Component.h"

namespace Quarn::Ui {

class DoorUi : public engine::Component {
protected:
    void Start() override;
};

} // namespace Quarn::Ui
