#pragma once
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Object.h"

namespace Quarn::Controller {
class TopDownController;
}

// On the firing state: the aiming parameters hold still while a shot plays.
class FireAnimationController : public engine::StateMachineBehaviour {
public:
    engine::Ref<Quarn::Controller::TopDownController> Controller;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};
