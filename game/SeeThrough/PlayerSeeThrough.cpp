#include "game/SeeThrough/PlayerSeeThrough.h"

#include "engine/core/Transform.h"
#include "game/SeeThrough/SeeThroughParent.h"

namespace Quarn::SeeThrough {

void PlayerSeeThrough::UpdateHeight() {
    SeeThroughParent* building = CurSeeThroughParent.Get();
    if (!building) return;
    // The player's height above the building's ground (the ground of a building on a hill is not 0).
    const float y = transform().position().y - building->transform().position().y;
    float storey;
    if (y < 3)
        storey = 3;
    else if (y < 6)
        storey = 6;
    else if (y < 9)
        storey = 9;
    else
        return;
    const float height = storey - OffestY;
    if (height == CurSeeThroughHeight) return;
    CurSeeThroughHeight = height;
    building->EnterSeeThrough(height);
}

} // namespace Quarn::SeeThrough
