/*
 * Hands the crate's InteractiveID to the animator while the crate is usable and not yet complete.
 */
#include "game/CanInteractive/Box.h"

#include "engine/anim/Animator.h"

namespace Quarn::CanInteractive {

void Box::Interactive(engine::Animator* animator) {
    if (!CanInterative || Complete || !animator) return;
    animator->SetInteger("InteractiveID", InteractiveID);
}

} // namespace Quarn::CanInteractive
