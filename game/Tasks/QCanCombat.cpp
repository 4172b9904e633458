/*
 * Behavior tree condition that reads OpenCombatSystem from Self's agent, which OnStart looks up;
 * having no agent counts as failure.
 */
#include "game/Tasks/QCanCombat.h"

#include "game/Tasks/TaskAgent.h"

using engine::bt::TaskStatus;

void QCanCombat::Bind(engine::bt::TaskBinder& b) {
    b.RequiredField("Self", Self);
}

void QCanCombat::OnStart() {
    Task::OnStart();
    qAIBase = AgentOf(Self, qAIBase);
}

TaskStatus QCanCombat::OnUpdate() {
    const Quarn::Ai::QAIBase* agent = qAIBase.Get();
    return agent && agent->OpenCombatSystem ? TaskStatus::Success : TaskStatus::Failure;
}
