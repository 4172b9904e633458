/*
 * Nine agent states with fixed numbers; a zero value means Idle.
 */
#pragma once

namespace Quarn::Ai {

enum class AiState {
    Idle = 0,
    Attack = 1,
    AttackCD = 2,
    Doubt = 3,
    Find = 4,
    Seek = 5,
    Search = 6,
    Wander = 7,
    Dead = 8
};

} // namespace Quarn::Ai
