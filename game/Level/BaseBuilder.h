#pragma once
// The level's base: building kinds (content/buildings/*.json, see the README there), their templates
// and pools, the building manager with the placement settings, the effect pools, and the resource
// nodes with the player's node watcher. Built from the level's "base" member (a file under content/ or
// the description itself) after the pools, the player and the waves.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace Quarn::Manager {
class BuildingManager;
}

namespace Quarn::Level {

// Throws engine::ContentError naming the file and JSON path of the first problem.
Manager::BuildingManager& BuildBase(engine::Scene& scene, const engine::JsonNode& base);

// Reads one kind file and checks it against the pools the level has; used by BuildBase and by tests.
void LoadBuildingKind(engine::Scene& scene, const engine::JsonNode& kind);

} // namespace Quarn::Level
