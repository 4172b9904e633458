/*
 * Supplies an agent's CurTarget. OnUpdate keeps a living target, and otherwise searches the
 * physics world around Self and stores its pick on the agent, where other tasks can read it.
 */
#include "game/Tasks/QSeeTarget.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Tasks/TaskAgent.h"

#include <utility>

using engine::bt::TaskStatus;
using Quarn::Ai::TargetCheckMode;

void QSeeTarget::Bind(engine::bt::TaskBinder& b) {
    b.RequiredField("Self", Self);
}

void QSeeTarget::OnStart() {
    Task::OnStart();
    QAIBase = AgentOf(Self, QAIBase);
}

TaskStatus QSeeTarget::OnUpdate() {
    Quarn::Ai::QAIBase* agent = QAIBase.Get();
    engine::GameObject* self = Self.Value().Get();
    if (!agent || !self) return TaskStatus::Failure;

    if (engine::GameObject* current = agent->CurTarget.Get()) {
        if (!Quarn::Ai::QAIBase::IsTargetDead(*current)) return TaskStatus::Success;
        // Dropped before the search, so that finding nothing does not leave the agent holding a
        // dead target.
        agent->CurTarget = nullptr;
    }

    const engine::Vector3 here = self->transform().position();
    self->scene().Service<engine::PhysicsWorld>().OverlapSphere(
        here, agent->DetectionRadius, Targets, agent->DetectionLayer, engine::QueryTriggers::Ignore);
    if (Targets.empty()) return TaskStatus::Failure;

    agent->PlayRoarSound();
    if (agent->targetCheckMode == TargetCheckMode::Random) {
        agent->CurTarget =
            &Targets[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Targets.size())))]
                 ->gameObject();
        return TaskStatus::Success;
    }
    // One pass that carries a nearest collider to the end; among equally near ones the earliest found.
    for (size_t i = 0; i + 1 < Targets.size(); ++i) {
        // Squared distances are enough to compare. With 9, 4 and 16 the first pair stays, the
        // second swaps, and 4 ends up last, where the pick is taken.
        const float di = (Targets[i]->transform().position() - here).SqrMagnitude();
        const float dn = (Targets[i + 1]->transform().position() - here).SqrMagnitude();
        if (di <= dn) std::swap(Targets[i], Targets[i + 1]);
    }
    agent->CurTarget = &Targets.back()->gameObject();
    return TaskStatus::Success;
}
