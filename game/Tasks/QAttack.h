#pragma once
#include "engine/bt/Task.h"
#include "game/Ai/QAIBase.h"

// Action: asks the agent to attack when Target holds an object; always succeeds.
class QAttack final : public engine::bt::Task {
public:
    engine::bt::SharedGameObject Self;
    engine::bt::SharedGameObject Target;
    engine::Ref<Quarn::Ai::QAIBase> qAIBase;

    void Bind(engine::bt::TaskBinder& b) override;
    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};
