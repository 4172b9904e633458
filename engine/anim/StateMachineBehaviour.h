#pragma once
// Code attached to an animator state: told when the state is entered and left. Each animator gets its
// own instances, so a behaviour may cache components of the animated object.
#include <string>

namespace engine {

class Animator;

struct AnimatorStateInfo {
    const std::string* name = nullptr;
    int layer = 0;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
};

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

} // namespace engine
