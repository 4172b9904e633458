#pragma once
#include "game/Spawn/Biologys.h"

#include <vector>

namespace Quarn::Spawn {

// One wave: its creature kinds, spawned in order.
struct SpawnStep {
    std::vector<Biologys> biologys;
};

} // namespace Quarn::Spawn
