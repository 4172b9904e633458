#pragma once
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Object.h"

namespace Quarn::Controller {
class TopDownController;
}

// On the hit-reaction state: the animation moves the body and the controller stops turning it.
class BeAttzck : public engine::StateMachineBehaviour {
public:
    engine::Ref<Quarn::Controller::TopDownController> Controller;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};
