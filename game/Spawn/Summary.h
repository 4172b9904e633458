#pragma once
// The waves' part of the headless summary.
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

namespace Quarn::Spawn {

// Adds "agents" (spawned, alive and dead by creature pool), "waves", "tips", "resources" and
// "outcome" (won, playerDied, atSecond). Levels without waves add nothing for the agents and waves.
void AddWaveSummary(const engine::Scene& scene, nlohmann::ordered_json& j);

} // namespace Quarn::Spawn
