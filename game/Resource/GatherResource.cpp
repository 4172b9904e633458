/*
 * Start fills the node from MaxResource and Gather draws on it; draws made before Start are
 * overwritten.
 */
#include "game/Resource/GatherResource.h"

namespace Quarn::Resource {

void GatherResource::Start() { CurResource = MaxResource; }

float GatherResource::Gather(float GatherAmount) {
    if (GatherAmount <= CurResource) {
        CurResource -= GatherAmount;
        return GatherAmount;
    }
    CurResource = 0;
    return 0;
}

} // namespace Quarn::Resource
