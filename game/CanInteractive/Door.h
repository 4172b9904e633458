#pragma once
// A door whose leaf turns open or shut on each interaction.
#include "game/CanInteractive/CanInteractive.h"

namespace Quarn::CanInteractive {

class Door : public CanInteractive {
public:
    Door() { interactiveType = InteractiveType::Door; }

    // The leaf that turns.
    engine::Ref<engine::GameObject> DoorObj;
    // Local angles, degrees, about Y (or Z with OpenAngleZ).
    float OpenAngle = 90;
    bool OpenAngleZ = false;
    float CloseAngle = 0;
    bool Open = false;

    // Flips Open and turns the leaf at once; plays the door's sound.
    void Interactive(engine::Animator* animator) override;
};

} // namespace Quarn::CanInteractive
