#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Layers.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Spawn/SpawnStep.h"

#include <string>
#include <vector>

namespace Quarn::Spawn {

// Scatters map objects over a square when the level starts, and on request spawns one wave of its
// table around the player, each creature at a free spot on the navigation mesh.
class SpawnManager : public engine::Component {
public:
    // Kept for the scene to fill; waves always spawn around the player.
    std::vector<engine::Ref<engine::Transform>> SpawnPointer;
    bool TargetPosition = false;
    bool AroundPlayerSpawn = true;
    std::vector<SpawnStep> spawnSteps;
    // Per-axis offset bounds of a wave spot: x inner, y outer.
    engine::Vector2 SpawnRadius{10, 30};
    bool OpenEnemySpawn = true;
    float CheckSpawnRadius = 0.5f;
    float CheckSpawnDistance = 1000;
    engine::LayerMask GroundMask;
    engine::LayerMask CheckSpawnLayer;
    std::string MapItemObjectPoolName;
    engine::Ref<engine::Transform> MapSpawnCenter;
    float MapSpawnRadius = 0;
    int MapSpawnAmount = 0;
    float MapSpawnCheckRadius = 0.5f;
    engine::LayerMask MapSpawnCheckLayer;

    // The height candidates are dropped from onto the ground.
    static constexpr float DropHeight = 500;
    // How near the navigation mesh must be for a spot to count.
    static constexpr float NavMeshReach = 2;

    // Raised with every object a wave or the scattering spawns, after it is set up.
    engine::EventHook<engine::GameObject&, const std::string&> SpawnedEvent;

    void Spawn(int level);
    void StopSpawn();
    void CteateSpawnWaring();
    engine::Vector3 GetGroundY(engine::Vector3 p);
    bool CheckCanSpawn(engine::Vector3 position, float checkSpawnRadius, engine::LayerMask layerMask);
    float RandomClampRadius(engine::Vector2 v) const;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;

private:
    engine::Routine DoSpawn(int level);
    engine::Routine SpawnObj(std::string objPoolName, int SpawnAmount, float spawnRadius,
                             float checkSpawnRadius, engine::LayerMask layerMask);
    engine::Vector3 Candidate(engine::Vector3 centre, engine::Vector2 radius);
    void Place(const std::string& poolName, engine::Vector3 at);

    [[maybe_unused]] bool CanSpawn = true; // not read
    engine::RaycastHit raycastHit;
};

} // namespace Quarn::Spawn
