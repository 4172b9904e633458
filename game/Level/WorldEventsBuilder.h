#pragma once
// The level's world events, from content/world/world.json (see content/world/README.md): the clock with
// its lights, sounds and weathers; the helicopter start with the parachute and the jump button; the
// airdrops with the reward buttons and the advert front; the vehicles' templates and panel; the clock
// labels and the player's flashlight. Build it after the player, the waves and the HUD.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace Quarn::Level {

// Template kinds this file adds ("vehicle", "model"); known before any template of the level is read.
void RegisterWorldKinds();

void BuildWorldEvents(engine::Scene& scene, const engine::JsonNode& world);

// For staged views (the window's showcase, HOLDOUT_SKIP_ARRIVAL, benchmarks): makes the jump now and puts
// the parachute just over the ground, so the player stands there after the next frame. Does nothing in a
// scene without the arrival.
void SkipArrival(engine::Scene& scene);

// Loads content/<relativePath> and builds it.
void BuildWorldEventsFile(engine::Scene& scene, const std::string& relativePath);

} // namespace Quarn::Level
