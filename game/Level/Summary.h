#pragma once
// The one-line JSON summary of a headless game.
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace Quarn::Level {

nlohmann::ordered_json Summarize(const engine::Scene& scene, uint64_t seed);

} // namespace Quarn::Level
