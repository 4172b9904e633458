#pragma once
#include "engine/core/Layers.h"

#include <string>

namespace Quarn::Factions {

enum class Factions { Enemy = 0, Companion = 1, Player = 2, PlayerBuilding = 3 };

struct Faction {
    Factions factions = Factions::Enemy;
    // Layer that the faction's colliders are put on.
    std::string BelongFaction;
    // Layers of the faction's enemies: where its agents look for targets.
    engine::LayerMask EnmityFaction;
    engine::LayerMask FriendlyFaction;
};

} // namespace Quarn::Factions
