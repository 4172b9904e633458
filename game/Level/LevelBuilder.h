#pragma once
// Builds a level scene from content/level/<file>.json: layers, surface tags, factions, templates,
// pools and the scene-wide managers, with the quit key on the game manager's object. "worldPointer"
// {"layers": [names]} lets taps that no UI element takes reach the objects on those layers.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

#include <functional>
#include <string>

namespace Quarn::Level {

// What the player chose before the level loads.
struct LevelOptions {
    // One of the waves file's difficulties: "normal" or "harsh".
    std::string difficulty = "normal";
    // Open the tutorial if this is the first game of the run.
    bool tutorial = false;
    // Keeps the screen mode and frame-rate limit that the player chose in the game (the window writes
    // them to the settings file); none: the choice lasts for the run.
    std::function<void()> keepScreen;
};

// Throws engine::ContentError when the level file or anything it refers to is wrong.
void BuildLevel(engine::Scene& scene, const engine::JsonNode& level, const LevelOptions& options = {});
void BuildLevelFile(engine::Scene& scene, const std::string& relativePath = "level/default.json",
                    const LevelOptions& options = {});

} // namespace Quarn::Level
