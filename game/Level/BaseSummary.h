#pragma once
// The base's part of the headless summary: buildings built, upgraded, destroyed and taken back by kind,
// how many stand, and the gold and wood the base spent, produced, refunded and traded.
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

namespace Quarn::Level {

void AddBaseSummary(const engine::Scene& scene, nlohmann::ordered_json& j);

} // namespace Quarn::Level
