/*
 * Behavior tree condition that tests whether Target still resolves to an object, with Reverse
 * flipping the answer.
 */
#include "game/Tasks/QHaveTarget.h"

using engine::bt::TaskStatus;

void QHaveTarget::Bind(engine::bt::TaskBinder& b) {
    b.Field("Target", Target);
    b.Field("Reverse", Reverse);
}

TaskStatus QHaveTarget::OnUpdate() {
    const bool has = Target.Value().Get() != nullptr;
    return has != Reverse ? TaskStatus::Success : TaskStatus::Failure;
}
