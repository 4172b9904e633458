#pragma once
// A wall piece: the one building that snaps to its neighbours while it is placed, end marker to end
// marker. Upgrading a wall does not make it larger.
#include "game/Building/Building.h"

namespace Quarn::Building {

class BuildingWall : public Building {
public:
    engine::Ref<engine::GameObject> LeftPointer, RightPointer;
    float Raidus = 1;
    float AutoAlignRaidus = 3;

    // Moves this piece so that one of its end markers lies on the nearer end marker of `other`, then
    // sets it on the terrain.
    void SnapTo(const BuildingWall& other);
};

} // namespace Quarn::Building
