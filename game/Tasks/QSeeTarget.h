#pragma once
#include "engine/bt/Task.h"
#include "game/Ai/QAIBase.h"

#include <vector>

// Condition that finds the agent a target: success while its current target lives; otherwise looks
// for colliders within its detection radius on its detection layers and takes the nearest (or a random
// one), roaring when it finds any. Fails when nothing is in sight.
class QSeeTarget final : public engine::bt::Task {
public:
    engine::bt::SharedGameObject Self;
    // The colliders of the last search; only valid during the tick that made it.
    std::vector<engine::Collider*> Targets;
    engine::Ref<Quarn::Ai::QAIBase> QAIBase;

    void Bind(engine::bt::TaskBinder& b) override;
    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};
