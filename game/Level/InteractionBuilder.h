#pragma once
// The level's interactables and their screens: houses with doors, loot crates and authored crates, the
// dropped-item template, the player's interaction screen (search, open, door and pickup buttons, the
// progress bar with its hold button and the skill check), the crate, backpack and equipment panels
// with their detail popups, the quick equipment bar and the health and stamina bars.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace Quarn::Level {

// Builds what content/<file> (see content/interaction/README.md) describes, or the description itself
// when `file` is an object. The player must exist.
void BuildInteraction(engine::Scene& scene, const engine::JsonNode& file);

} // namespace Quarn::Level
