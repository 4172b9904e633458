#pragma once
#include "engine/math/Vector.h"
#include "game/Building/BuildingLevelDB.h"

#include <string>
#include <vector>

namespace Quarn::Building {

// What a recruit building's level asks for a mercenary and how many of its hires may be alive at once.
struct RecruitLevel {
    int HireGold = 0;
    int MaxHired = 1;
};

// A recruit building kind: its details panel hires mercenary companions for gold.
class RecruitBuildingDB : public BuildingLevelDB {
public:
    // Entry i belongs to level i, like buildingLevels.
    std::vector<RecruitLevel> recruitLevels;
    // The object template of a hired mercenary (a companion agent).
    std::string MercenaryTemplate;
    // Where a hire appears, from the building's position (building space).
    engine::Vector3 HireOffset{0, 0, 3};
};

} // namespace Quarn::Building
