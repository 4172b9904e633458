#pragma once
// A recruit building: hires mercenary companions for gold, a few alive at a time, from its details panel.
#include "game/Building/Building.h"
#include "game/Building/RecruitBuildingDB.h"

#include <vector>

namespace Quarn::Building {

class RecruitBuilding : public Building {
public:
    // Hires one mercenary beside the building: refused with a tip while the level's number of hires is
    // alive or the gold is short; otherwise pays and the mercenary follows the player.
    bool Hire();
    // A camp handed out again by its pool is a new camp: the hires of its last life are not its own.
    void InitBuilding() override;
    // Hires of this building that are still alive.
    int HiredCount() const;
    // The hiring values of the current level; null when the kind is not a recruit kind.
    const RecruitLevel* CurRecruitLevel() const;

private:
    std::vector<engine::Ref<engine::GameObject>> hired_;
};

} // namespace Quarn::Building
