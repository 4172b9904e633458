#pragma once
#include "engine/bt/Task.h"
#include "game/Ai/QAIBase.h"

// Condition: the agent's mission is CheckMission (or, with Reverse, is not). An agent sent to attack a
// target that it does not have fails either way.
class QCheckMission final : public engine::bt::Task {
public:
    engine::bt::SharedGameObject Self;
    Quarn::Ai::AIMission CheckMission = Quarn::Ai::AIMission::AttackToTarget;
    engine::bt::SharedVector3 FinalPosition;
    engine::bt::SharedGameObject FinalTarget;
    bool Reverse = false;
    engine::Ref<Quarn::Ai::QAIBase> QAIBase;

    void Bind(engine::bt::TaskBinder& b) override;
    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};
