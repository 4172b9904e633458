#pragma once
// The default level as the horde benchmarks use it: the wave schedule stopped, the player invincible, and
// creatures of the level's five kinds put down on a spiral around the player, all chasing it.
#include "engine/core/Scene.h"

namespace bench_support {

struct LevelHorde {
    // `nearest`: how far from the player the spiral starts (it widens by up to 29 m).
    LevelHorde(const char* sceneName, int creatures, float nearest, uint64_t seed);

    engine::Scene scene;
    engine::GameObject* player = nullptr;
    // Fewer than asked when the level lacks one of the kinds.
    int placed = 0;
};

} // namespace bench_support
