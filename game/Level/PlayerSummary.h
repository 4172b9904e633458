#pragma once
// The player's line in the headless summary.
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

namespace Quarn::Level {

// Adds "player": alive, health, stamina, position, the equipped gun's catalogue key and the rounds in
// its magazine (null without a gun). Adds nothing when the scene has no player character.
void AddPlayerSummary(const engine::Scene& scene, nlohmann::ordered_json& summary);

} // namespace Quarn::Level
