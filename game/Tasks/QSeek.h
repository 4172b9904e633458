#pragma once
#include "engine/bt/NavMovementTask.h"
#include "engine/nav/NavAgent.h"
#include "game/Ai/QAIBase.h"

// Moves the agent to its current target (the world origin when it has none), following the target as
// it moves; succeeds on arrival. Resetting the task drops the agent's target.
class QSeek final : public engine::bt::NavMovementTask {
public:
    engine::Ref<engine::NavAgent> agent;
    engine::bt::SharedGameObject Self;
    engine::NavPath path;
    engine::Ref<Quarn::Ai::QAIBase> qAIBase;

    void Bind(engine::bt::TaskBinder& b) override;
    void OnAwake() override;
    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
    void OnReset() override;

    // Whether a complete path leads from the agent to the mesh point within 1 m of targetPosition.
    bool CanReachTarget(engine::Vector3 targetPosition);
    // Whether no path at all leads from here to the current target.
    bool CheckClearTarget();

private:
    engine::Vector3 TargetPoint() const;
    int WithinReach() const;
};
