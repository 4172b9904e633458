#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Quarn::TopDownInput {

// The shared input record the sticks write and the movement and aiming code read every frame.
class TopDownInput : public engine::Component {
public:
    static inline TopDownInput* instance = nullptr;

    TopDownInput();
    ~TopDownInput() override;

    engine::Vector2 MoveDirection;
    bool isRun = false;
    bool isWalk = false;
    bool isAim = false;
    engine::Vector2 AimDirection;
    // Set by the aim stick; cleared by the shooter once it has handled the request.
    bool Fire = false;
};

} // namespace Quarn::TopDownInput
