/*
 * Behavior tree condition that reads ActiveAI from Self's agent, which OnStart looks up; having no
 * agent counts as failure.
 */
#include "game/Tasks/QCheckAiActive.h"

#include "game/Tasks/TaskAgent.h"

using engine::bt::TaskStatus;

void QCheckAiActive::Bind(engine::bt::TaskBinder& b) {
    b.RequiredField("Self", Self);
}

void QCheckAiActive::OnStart() {
    Task::OnStart();
    aIBase = AgentOf(Self, aIBase);
}

TaskStatus QCheckAiActive::OnUpdate() {
    const Quarn::Ai::QAIBase* agent = aIBase.Get();
    return agent && agent->ActiveAI ? TaskStatus::Success : TaskStatus::Failure;
}
