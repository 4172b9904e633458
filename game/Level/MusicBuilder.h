#pragma once
// The level's music: the background track from the start, the death music on the player's death and
// the UI's sound names.
#include "engine/assets/Json.h"
#include "engine/core/EventHook.h"
#include "engine/core/Scene.h"

namespace Quarn::Level {

// "music": {"BackgoundSound", "backgounrdMusicType" (a track's name), "BackgroundVolume",
// "DeathMusicSound", "DeathMusicVolume", "ui": {"FireSound"}, "ambience": {surroundings: sound group}}
// where the surroundings are AmbientType names (city_daytime, city_night, city_light_rain, ...). Needs the
// level's sounds and, for the death music, its player.
void BuildMusic(engine::Scene& scene, const engine::JsonNode& j);

// The background starts when `landing` is raised (the player's arrival) instead of at the start.
// Call after BuildMusic; without the level's music it does nothing.
void StartMusicOnLanding(engine::Scene& scene, engine::EventHook<>& landing);

} // namespace Quarn::Level
