#pragma once
// The level's world: the ground, the sun and ambient light, the camera rig and the static props.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace Quarn::Level {

// Builds the "world" section of a level file. Throws engine::ContentError on a wrong value.
void BuildWorld(engine::Scene& scene, const engine::JsonNode& world);

} // namespace Quarn::Level
