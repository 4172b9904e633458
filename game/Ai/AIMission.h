/*
 * Missions a creature can have, numbered in ReadCreature's choice order.
 */
#pragma once

namespace Quarn::Ai {

enum class AIMission {
    AttackToTarget = 0,
    TargetPosition = 1,
    AttackToPosition = 2,
    RandomWander = 3,
    Follow = 4,
    DefendPosition = 5
};

} // namespace Quarn::Ai
