/*
 * Behavior tree action that finds Self's agent on start and passes it the target; with either one
 * missing it does nothing, yet the tree moves on.
 */
#include "game/Tasks/QAttack.h"

#include "game/Tasks/TaskAgent.h"

using engine::bt::TaskStatus;

void QAttack::Bind(engine::bt::TaskBinder& b) {
    b.RequiredField("Self", Self);
    b.Field("Target", Target);
}

void QAttack::OnStart() {
    Task::OnStart();
    qAIBase = AgentOf(Self, qAIBase);
}

TaskStatus QAttack::OnUpdate() {
    if (engine::GameObject* target = Target.Value().Get())
        if (Quarn::Ai::QAIBase* agent = qAIBase.Get()) agent->Attack(target);
    return TaskStatus::Success;
}
