#pragma once
// A wall-like building that swaps its visible model at each level.
#include "game/Building/BuildingWall.h"

#include <string>
#include <vector>

namespace Quarn::Building {

// One visible variant, shown while the level's PoolName equals Name.
struct ContinueUpLevelBuildings {
    std::string Name;
    engine::Ref<engine::GameObject> Build;
};

class ContinueUpLevelBuilding : public BuildingWall {
public:
    std::vector<ContinueUpLevelBuildings> continueUpLevelBuildings;

    void InitBuilding() override;
    // True when there are variants, whether or not the upgrade happened.
    bool UpLevelBuilding() override;

private:
    void ShowVariant();
};

} // namespace Quarn::Building
