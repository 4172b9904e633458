#pragma once
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Object.h"

namespace Quarn::Controller {
class EquipController;
}

// On the aiming states: the gun is in the hands while they play.
class AimAnimation : public engine::StateMachineBehaviour {
public:
    engine::Ref<Quarn::Controller::EquipController> equipController;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};
