#pragma once
#include "engine/bt/Task.h"

// Condition: Target holds an object (or, with Reverse, holds none).
class QHaveTarget final : public engine::bt::Task {
public:
    engine::bt::SharedGameObject Target;
    bool Reverse = false;

    void Bind(engine::bt::TaskBinder& b) override;
    engine::bt::TaskStatus OnUpdate() override;
};
