#pragma once
#include "engine/core/Template.h"
#include "game/Resource/ResourceManager.h"

#include <string>
#include <vector>

namespace Quarn::Building {

// A single-level description of a building kind; kept for content that names it, read by nothing.
struct BuildingData {
    int BuildingID = 0;
    int ClampNumber = 0;
    std::string BuildingName;
    std::string BuildingDescribe;
    std::string BuildingIcon;
    float Health = 100;
    bool OpenHealthReply = false;
    float HealthReply = 0;
    const engine::Template* BuildingTemplate = nullptr;
    float BuildingTime = 0;
    float BuildingRadius = 0;
    std::vector<Manager::ResourceManager::Resource> resources;
    std::vector<const BuildingData*> NeedBuildings;
    bool IsOpenLock = false;
};

} // namespace Quarn::Building
