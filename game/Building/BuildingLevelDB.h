#pragma once
#include "engine/math/Vector.h"
#include "game/Building/BuildingLevel.h"

#include <string>
#include <vector>

namespace Quarn::Building {

// The static description of one kind of building, level 0 first. Read from content/buildings/.
class BuildingLevelDB {
public:
    virtual ~BuildingLevelDB() = default;

    int BuildingID = 0;
    // Most buildings of this kind standing at once; -1: no limit.
    int ClampNumber = -1;
    engine::Vector3 Rotate; // degrees
    // Share of the gold and wood spent that a take-back returns.
    float RebackReturnPercentage = 0.5f;
    bool isContinueUpLevelBuilding = false;
    // The pool built buildings come from; when empty the pool is looked up by BuildingID.
    std::string PoolName;
    std::vector<BuildingLevel> buildingLevels;

    int LevelCount() const { return static_cast<int>(buildingLevels.size()); }
};

} // namespace Quarn::Building
