#pragma once
#include "engine/core/Component.h"

namespace engine {
class CharacterController;
}

namespace Quarn::Controller {

// The movement state of a character that its vitals read and drive: the movement flags, the run
// speed (lowered while the character limps), the death flag, the input switch and the capsule. The
// character's movement controller derives from it.
class CharacterMotor : public engine::Component {
public:
    // Takes input and moves only while on.
    bool ActiveController = false;
    float RunSpeed = 0;
    bool isMove = false;
    bool isWalk = false;
    bool isRun = false;
    bool isDead = false;
    engine::Ref<engine::CharacterController> characterController;
};

} // namespace Quarn::Controller
