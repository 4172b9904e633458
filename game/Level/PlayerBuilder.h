#pragma once
// Builds the player character from content/player/*.json: the model of primitive parts with the hand
// and body models of every weapon in the catalogue, the backpack and its starting kit, the animator,
// the capsule, the vitals, movement, aiming and equipment, footsteps, the follow camera, the aiming
// guides and HUD pieces, the bullet pool and the destructible props for the manual gun.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace Quarn::Level {

// `player` is the level's "player" member: the name of a file under content/ ("player/player.json").
// The player stands at the "PlayerStart" object. Throws engine::ContentError naming the file and path
// of anything wrong.
void BuildPlayer(engine::Scene& scene, const engine::JsonNode& player);

// Builds from an already loaded description (tests).
engine::GameObject& BuildPlayerFrom(engine::Scene& scene, const engine::JsonNode& description);

} // namespace Quarn::Level
