#pragma once
#include <string>
#include <vector>

namespace Quarn::Building {

class BuildingLevelDB;

// One level of a building kind: its texts, health, placement radius, cost and production.
struct BuildingLevel {
    std::string BuildingName;
    std::string BuildingDescribe;
    std::string BuildingIcon; // sprite name
    float Health = 100;
    bool OpenHealthReply = false;
    float HealthReply = 0;
    // Level 0: the pool the placement preview comes from. Every level: the visible variant of a
    // continued-upgrade building.
    std::string PoolName;
    float BuildingTime = 0;
    float BuildingRadius = 1;
    int Gold = 0, Wood = 0, Power = 0;
    std::vector<const BuildingLevelDB*> NeedBuildings, UnlockBuildings;
    bool IsOpenLock = false;
    int ProduceGold = 0, ProduceWood = 0;
    int ProduceHourse = 0;
    int ProducePower = 0;
};

} // namespace Quarn::Building
