#pragma once
#include "engine/core/Component.h"

namespace Quarn::Controller {
class TDCharacterShooter;
}

namespace Quarn::Vehicle {

// A turret that turns, about the vertical only, toward its automatic shooter's target; with no target it
// keeps its last heading.
class AutoRotateTarget : public engine::Component {
public:
    engine::Ref<Controller::TDCharacterShooter> characterShooter;

protected:
    void Start() override;
    void Update() override;
};

} // namespace Quarn::Vehicle
