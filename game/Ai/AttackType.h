#pragma once
#include "engine/math/Vector.h"

namespace Quarn::Ai {

// One melee attack of an agent.
struct AttackType {
    // Written to the animator float "RandomAction" to pick the attack animation.
    float AttackAnimationId = 0;
    // x lower bound (inclusive), y upper bound (exclusive), both truncated to whole numbers.
    engine::Vector2 DamageRange{10, 15};
    float AttackCd = 1;
    int AttackWeight = 1;
};

} // namespace Quarn::Ai
