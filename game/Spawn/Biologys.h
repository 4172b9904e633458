#pragma once
#include <string>

namespace Quarn::Spawn {

// One kind of creature in a wave: the pool it comes from and how many.
struct Biologys {
    std::string BiologyPoolName;
    int SpawnNumber = 0;
};

} // namespace Quarn::Spawn
