#pragma once

namespace Quarn::Building {

// The health band that selects a building's damage effect.
enum class BuildingStats {
    NormalDamage = 0,  // 30% to 70% of full health, both ends included
    SeriousDamage = 1, // above 0 and below 30%
    Normal = 2,        // above 70%, or 0 and below
};

} // namespace Quarn::Building
