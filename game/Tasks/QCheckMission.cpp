/*
 * Behavior tree condition that compares the mission of Self's agent, looked up on start, with a
 * configured one.
 */
#include "game/Tasks/QCheckMission.h"

#include "game/Tasks/TaskAgent.h"

using engine::bt::TaskStatus;
using Quarn::Ai::AIMission;

void QCheckMission::Bind(engine::bt::TaskBinder& b) {
    b.RequiredField("Self", Self);
    b.Enum(
        "CheckMission", CheckMission,
        {"AttackToTarget", "TargetPosition", "AttackToPosition", "RandomWander", "Follow", "DefendPosition"});
    b.Field("FinalPosition", FinalPosition);
    b.Field("FinalTarget", FinalTarget);
    b.Field("Reverse", Reverse);
}

void QCheckMission::OnStart() {
    Task::OnStart();
    QAIBase = AgentOf(Self, QAIBase);
}

TaskStatus QCheckMission::OnUpdate() {
    const Quarn::Ai::QAIBase* agent = QAIBase.Get();
    if (!agent) return TaskStatus::Failure;
    // Tested before Reverse comes in, and on the agent's own mission and target, so an agent with
    // nothing to attack fails whatever mission is asked for.
    if (agent->aIMission == AIMission::AttackToTarget && !agent->FinalTarget) return TaskStatus::Failure;
    return (agent->aIMission == CheckMission) != Reverse ? TaskStatus::Success : TaskStatus::Failure;
}
