#pragma once
// The world's lines in the headless summary.
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

namespace Quarn::Level {

// Adds "timeOfDay" (day, hour, minute of the level's clock), "weathersSeen" (starts by weather name),
// "airdrops" (drops started by kind), "adverts" (shown and rewarded) and "secondsDriven". Each only
// when the scene has the manager it comes from.
void AddWorldSummary(const engine::Scene& scene, nlohmann::ordered_json& summary);

} // namespace Quarn::Level
