#include "game/Building/ContinueUpLevelBuilding.h"

namespace Quarn::Building {

void ContinueUpLevelBuilding::ShowVariant() {
    // One entry after another: each hides its model, then shows it again when it is the level's.
    const std::string& name = CurrentLevel().PoolName;
    for (const ContinueUpLevelBuildings& v : continueUpLevelBuildings)
        if (engine::GameObject* build = v.Build.Get()) {
            build->SetActive(false);
            if (v.Name == name) build->SetActive(true);
        }
}

// A copy handed out again by its pool starts with the variant of the level it is built at, not the
// one it was taken down with.
void ContinueUpLevelBuilding::InitBuilding() {
    Building::InitBuilding();
    ShowVariant();
}

bool ContinueUpLevelBuilding::UpLevelBuilding() {
    Building::UpLevelBuilding();
    ShowVariant();
    return !continueUpLevelBuildings.empty();
}

} // namespace Quarn::Building
