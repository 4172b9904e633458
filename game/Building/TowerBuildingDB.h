#pragma once
#include "game/Building/BuildingLevelDB.h"

#include <string>
#include <vector>

namespace Quarn::Building {

// The combat values of one tower level.
struct TowerBuildingLevel {
    float Attack = 10;
    float AttackCD = 1;
    float AttackRange = 10;
    float AttackDamageRange = 0;
    float RangeAttackPercentage = 1;
    std::string ProjectilesName;
    std::string FireVFXName;
};

// A tower kind: towerBuildingLevels[i] belongs to buildingLevels[i].
class TowerBuildingDB : public BuildingLevelDB {
public:
    std::vector<TowerBuildingLevel> towerBuildingLevels;
};

} // namespace Quarn::Building
