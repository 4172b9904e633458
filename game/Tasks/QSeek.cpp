#include "game/Tasks/QSeek.h"

#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"
#include "game/Tasks/TaskAgent.h"

using engine::bt::TaskStatus;

void QSeek::Bind(engine::bt::TaskBinder& b) {
    NavMovementTask::Bind(b);
    b.RequiredField("Self", Self);
}

void QSeek::OnAwake() {
    NavMovementTask::OnAwake();
    qAIBase = AgentOf(Self, qAIBase);
}

void QSeek::OnStart() {
    if (!qAIBase) qAIBase = AgentOf(Self);
    engine::GameObject* self = Self.Value().Get();
    agent = self ? self->GetComponent<engine::NavAgent>() : nullptr;
    // The movement base drives the mover of the object in "Self", which may not be the tree's own.
    if (self)
        if (auto* mover = self->GetComponent<engine::bt::IMover>()) SetMover(mover);
    NavMovementTask::OnStart();
    path.Clear();
    SetDestination(TargetPoint());
}

engine::Vector3 QSeek::TargetPoint() const {
    const Quarn::Ai::QAIBase* ai = qAIBase.Get();
    const engine::GameObject* target = ai ? ai->CurTarget.Get() : nullptr;
    return target ? target->transform().position() : engine::Vector3{};
}

// A body wider than the agent's own (a vehicle) cannot be walked up to as near as arriveDistance. The
// agent arrives by the straight distance to it once half-way into the extra reach it has against it,
// so that the crowd jostling it still leaves it within striking reach. -1: the target is no such body.
int QSeek::WithinReach() const {
    const Quarn::Ai::QAIBase* ai = qAIBase.Get();
    const engine::GameObject* target = ai ? ai->CurTarget.Get() : nullptr;
    const engine::GameObject* self = Self.Value().Get();
    if (!target || !self) return -1;
    const float extra = ai->ExtraReach(*target);
    if (extra <= 0) return -1;
    const float d = engine::Vector3::Distance(self->transform().position(), target->transform().position());
    return d <= arriveDistance.Value() + extra / 2 ? 1 : 0;
}

TaskStatus QSeek::OnUpdate() {
    const int reach = WithinReach();
    if (reach == 1 || (reach == -1 && HasArrived())) return TaskStatus::Success;
    SetDestination(TargetPoint());
    return TaskStatus::Running;
}
void QSeek::OnReset() {
    NavMovementTask::OnReset();
    if (Quarn::Ai::QAIBase* ai = qAIBase.Get()) ai->CurTarget = nullptr;
}

bool QSeek::CanReachTarget(engine::Vector3 targetPosition) {
    const engine::NavAgent* a = agent.Get();
    const engine::NavWorld* world = a ? a->scene().FindService<engine::NavWorld>() : nullptr;
    if (!world) return false;
    engine::NavMeshHit hit;
    if (!world->SamplePosition(targetPosition, 1.0f, hit)) return false;
    return a->CalculatePath(hit.position, path) && path.status == engine::NavPathStatus::Complete;
}

bool QSeek::CheckClearTarget() {
    const Quarn::Ai::QAIBase* ai = qAIBase.Get();
    const engine::GameObject* target = ai ? ai->CurTarget.Get() : nullptr;
    const engine::NavWorld* world = gameObject().scene().FindService<engine::NavWorld>();
    if (!target || !world) return true;
    return !world->CalculatePath(transform().position(), target->transform().position(), path);
}
