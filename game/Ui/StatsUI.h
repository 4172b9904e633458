#pragma once
// The player's health and stamina bars.
#include "engine/core/Component.h"

namespace engine {
class Slider;
}
namespace Quarn::Controller {
class QCharacterController;
}

namespace Quarn::Ui {

class StatsUI : public engine::Component {
public:
    engine::Ref<engine::Slider> HealthBar;
    engine::Ref<engine::Slider> StaminaBar;
    // Refresh period, in frames.
    float FlameUpdate = 1;
    engine::Ref<Controller::QCharacterController> characterController;

    void UpDateStatsUi(const Controller::QCharacterController& qCharacterController);

protected:
    void Update() override;
};

} // namespace Quarn::Ui
