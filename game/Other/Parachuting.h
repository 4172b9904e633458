#pragma once
#include "engine/core/Component.h"

namespace Quarn::Other {

class Parachute;

// The jump button's target: drops the parachute once per level and puts the camera on it. A player who
// has not jumped after AutoJumpTime seconds in the aircraft is dropped anyway, so no game stalls there.
class Parachuting : public engine::Component {
public:
    engine::Ref<Parachute> parachute;
    engine::Ref<engine::GameObject> Helicopter;
    // Game seconds; 0: wait for the button however long it takes.
    float AutoJumpTime = 0;
    // Hidden once the jump is made.
    engine::Ref<engine::GameObject> JumpButton;

    void JumpFly();

protected:
    void Start() override;
    void Update() override;

private:
    double boardedAt_ = 0;
};

} // namespace Quarn::Other
