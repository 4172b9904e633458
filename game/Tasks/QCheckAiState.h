#pragma once
#include "engine/bt/Task.h"
#include "game/Ai/QAIBase.h"

// Condition: the agent is in CheckState (or, with Reverse, is not).
class QCheckAiState final : public engine::bt::Task {
public:
    engine::bt::SharedGameObject Self;
    Quarn::Ai::AiState CheckState = Quarn::Ai::AiState::Idle;
    bool Reverse = false;
    engine::Ref<Quarn::Ai::QAIBase> aIBase;

    void Bind(engine::bt::TaskBinder& b) override;
    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};
