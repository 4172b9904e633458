#pragma once
#include "engine/bt/Task.h"
#include "game/Ai/QAIBase.h"

// Condition: Success while the agent is active.
class QCheckAiActive final : public engine::bt::Task {
public:
    engine::bt::SharedGameObject Self;
    engine::Ref<Quarn::Ai::QAIBase> aIBase;

    void Bind(engine::bt::TaskBinder& b) override;
    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};
