#pragma once
// The level's waves, pickups and automatic shooter, built from content (content/waves/*.json):
//   "creatures" creature templates (a folder or files under content/, see game/Ai/Creatures.h).
//   "pickups"   file (under content/) of pickup and projectile templates: {"templates": {...}}.
//   "pools"     [{"name", "template", "capacity", "prewarm"}]: joined to the PoolManager.
//   "spawner"   the SpawnManager's settings, with "map" for the objects scattered at start.
//   "waves"     [{"at": seconds, "biologys": [{"pool", "number"}]}]: the wave table in order of play.
//   "warningLead", "rescueMinutes", "shooter", "loot" {pool: [{"pool", "weight"}]}, "ui".
// Template kinds it adds: "pickup", "weaponPickup" and "projectile".
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace Quarn::Manager {
class PoolManager;
}

namespace Quarn::Spawn {

class WaveDirector;

// `waves` is the content file's name, or the description itself. Wrong content is a ContentError
// naming the file and path. Needs the PoolManager, GameManager and factions' layers built first.
// `difficulty` names one of the file's "difficulty" entries, which scale the wave table.
WaveDirector& BuildWaves(engine::Scene& scene, const engine::JsonNode& waves, const std::string& difficulty = "normal");

void RegisterPickupKinds();

// Adds [{"name", "template", "capacity", "prewarm"}] to the PoolManager, each pool registered by name.
void LoadPools(engine::Scene& scene, Quarn::Manager::PoolManager& manager, const engine::JsonNode& list);

} // namespace Quarn::Spawn
