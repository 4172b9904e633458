/*
 * Turns doorway trigger events into one animator flag, but only while the owning building is live.
 * Events at other times are ignored, so the flag keeps its last value until a live one.
 */
#include "game/Building/DoorAutoOpen.h"

#include "engine/anim/Animator.h"
#include "game/Building/Building.h"

namespace Quarn::Building {

void DoorAutoOpen::Start() {
    if (!building) building = gameObject().GetComponentInParent<Building>(true);
}

void DoorAutoOpen::OnTriggerEnter(engine::Collider&) {
    const Building* b = building.Get();
    engine::Animator* a = animator.Get();
    if (b && a && b->ActiveTower) a->SetBool(OpenBool, true);
}

void DoorAutoOpen::OnTriggerExit(engine::Collider&) {
    const Building* b = building.Get();
    engine::Animator* a = animator.Get();
    if (b && a && b->ActiveTower) a->SetBool(OpenBool, false);
}

} // namespace Quarn::Building
