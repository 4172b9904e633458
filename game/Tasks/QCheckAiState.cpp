/*
 * Behavior tree condition that compares the state of Self's agent, looked up on start, with a
 * configured one.
 */
#include "game/Tasks/QCheckAiState.h"

#include "game/Tasks/TaskAgent.h"

using engine::bt::TaskStatus;

void QCheckAiState::Bind(engine::bt::TaskBinder& b) {
    b.RequiredField("Self", Self);
    b.Enum("CheckState", CheckState,
           {"Idle", "Attack", "AttackCD", "Doubt", "Find", "Seek", "Search", "Wander", "Dead"});
    b.Field("Reverse", Reverse);
}

void QCheckAiState::OnStart() {
    Task::OnStart();
    aIBase = AgentOf(Self, aIBase);
}

TaskStatus QCheckAiState::OnUpdate() {
    const Quarn::Ai::QAIBase* agent = aIBase.Get();
    // Reverse does not apply here: without an agent the check fails either way.
    if (!agent) return TaskStatus::Failure;
    return (agent->CurAiState == CheckState) != Reverse ? TaskStatus::Success : TaskStatus::Failure;
}
