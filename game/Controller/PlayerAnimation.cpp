/*
 * Ties states of the player's animator to gameplay: entering a state switches something on through
 * a component found from the animator, and leaving it switches that off again. The aim, hit and
 * fire behaviours look their component up on entry if they hold none yet and keep the reference.
 * Their exit handlers do no lookup, so they rely on an earlier entry and skip the component when
 * none was found. RegisterPlayerAnimation hands the behaviours and event names to the registry as
 * strings.
 */
#include "game/Controller/PlayerAnimation.h"

#include "engine/anim/Animator.h"
#include "game/Controller/AimAnimation.h"
#include "game/Controller/BeAttzck.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/FireAnimationController.h"
#include "game/Controller/InteractiveAnimation.h"
#include "game/Controller/TopDownController.h"

void AimAnimation::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    if (!equipController) equipController = animator.GetComponent<Quarn::Controller::EquipController>();
    if (auto* equip = equipController.Get()) equip->ShowGunWeapon();
}

void AimAnimation::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&) {
    if (auto* equip = equipController.Get()) equip->HideGunWeapon();
}

void BeAttzck::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    if (!Controller) Controller = animator.GetComponent<Quarn::Controller::TopDownController>();
    animator.applyRootMotion = true;
    if (auto* controller = Controller.Get()) controller->isBeAttack = true;
}

void BeAttzck::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    // Set to false outright: a value of true from before the state is not restored.
    animator.applyRootMotion = false;
    if (auto* controller = Controller.Get()) controller->isBeAttack = false;
}

void FireAnimationController::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    if (!Controller) Controller = animator.GetComponent<Quarn::Controller::TopDownController>();
    // A plain flag, not a count: one exit lifts the block however many entries came before it.
    if (auto* controller = Controller.Get()) controller->BlockUpdateAim = true;
}

void FireAnimationController::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&) {
    if (auto* controller = Controller.Get()) controller->BlockUpdateAim = false;
}

namespace Quarn::Controller {

void RegisterPlayerAnimation(engine::AnimatorRegistry& registry) {
    registry.RegisterBehaviour<AimAnimation>("AimAnimation");
    registry.RegisterBehaviour<BeAttzck>("BeAttzck");
    registry.RegisterBehaviour<FireAnimationController>("FireAnimationController");
    registry.RegisterBehaviour<InteractiveAnimation>("InteractiveAnimation");
    // QCharacterController::OnMessage compares against the same spelling of DeathAnimationEvent,
    // so renaming it here means renaming it there.
    for (const char* event : {"PlayFootstep", "StartReloadAnimationEvent", "EndReloadAnimationEvent",
                              "PlayMagOutSoundAnimationEvent", "PlayMagINSoundAnimationEvent",
                              "PlayCockingSoundAnimationEvent", "DeathAnimationEvent",
                              // Answered by the interaction actions of the movement controller.
                              "StartInteractiveEvent", "EndStartInteractiveEvent"})
        registry.RegisterEvent(event);
}

} // namespace Quarn::Controller
