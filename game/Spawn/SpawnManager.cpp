/*
 * Finds free ground spots and fills them with pooled objects. Scattering and waves run as
 * coroutines with the same loop: draw an offset, drop it onto the ground, test it, and try again
 * next frame until a spot fits. Place then takes an object from the named pool, sets up its AI if
 * it has one, and raises SpawnedEvent. Start launches the scattering; waves begin through Spawn,
 * called directly or by message.
 */
#include "game/Spawn/SpawnManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavWorld.h"
#include "game/Ai/QAIBase.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Ui/ToolTipsUI.h"

namespace Quarn::Spawn {
namespace {

engine::GameObject* ThePlayer() {
    const Manager::GameManager* game = Manager::GameManager::Instance;
    return game ? game->Player.Get() : nullptr;
}

} // namespace

void SpawnManager::Start() {
    if (MapItemObjectPoolName.empty() || MapSpawnAmount <= 0) return;
    StartCoroutine(SpawnObj(MapItemObjectPoolName, MapSpawnAmount, MapSpawnRadius, MapSpawnCheckRadius,
                            MapSpawnCheckLayer),
                   "SpawnObj");
}

void SpawnManager::Spawn(int level) {
    if (!OpenEnemySpawn) return;
    StartCoroutine(DoSpawn(level), "DoSpawn");
}

void SpawnManager::StopSpawn() {
    // Stops scattering still in progress as well as waves, since both run as coroutines of this
    // component.
    StopAllCoroutines();
}

void SpawnManager::CteateSpawnWaring() {
    if (Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance)
        tips->ShowWarningUi("下一波恐龙即将到来！请做好准备!");
}

// Offsets drawn inside the inner bound are pushed outward past it, so creatures never appear on top
// of the player.
float SpawnManager::RandomClampRadius(engine::Vector2 v) const {
    // Works on one axis. With bounds 10 and 30, a draw of -4 becomes -14, 4 becomes 14, and -25 is
    // kept. An inner bound of 0 pushes nothing.
    const float r = engine::Random::Range(-v.y, v.y);
    if (-v.x < r && r < 0) return r - v.x;
    if (0 < r && r < v.x) return r + v.x;
    return r;
}

engine::Vector3 SpawnManager::GetGroundY(engine::Vector3 p) {
    // Trigger volumes don't count as ground. On a miss the point keeps its drop height, where
    // CheckCanSpawn rejects it unless the navigation mesh is within reach up there.
    if (scene().Service<engine::PhysicsWorld>().Raycast(p, engine::Vector3::Down(), raycastHit,
                                                        CheckSpawnDistance, GroundMask,
                                                        engine::QueryTriggers::Ignore))
        p.y = raycastHit.point.y;
    return p;
}

bool SpawnManager::CheckCanSpawn(engine::Vector3 position, float checkSpawnRadius,
                                 engine::LayerMask layerMask) {
    // Any collider on the mask blocks the spot, trigger volumes too.
    if (scene().Service<engine::PhysicsWorld>().CheckSphere(position, checkSpawnRadius, layerMask,
                                                            engine::QueryTriggers::Collide))
        return false;
    engine::NavMeshHit hit;
    // Only the yes or no is used: the object goes to the tested position, not to the nearest mesh
    // point.
    return scene().Service<engine::NavWorld>().SamplePosition(position, NavMeshReach, hit);
}

engine::Vector3 SpawnManager::Candidate(engine::Vector3 centre, engine::Vector2 radius) {
    // The axes are drawn separately, so spots fill a square, not a circle.
    const float x = RandomClampRadius(radius);
    const float z = RandomClampRadius(radius);
    return GetGroundY({centre.x + x, DropHeight, centre.z + z});
}

void SpawnManager::Place(const std::string& poolName, engine::Vector3 at) {
    const Manager::PoolManager* pools = Manager::PoolManager::Instace;
    engine::ObjectPool* pool = pools ? pools->GetPoolgByName(poolName) : nullptr;
    if (!pool) {
        engine::Log::Warning("SpawnManager: no pool is named \"" + poolName + "\"");
        return;
    }
    engine::GameObject* go = pool->Spawn(at, engine::Quaternion::Identity(), &pool->transform());
    // When the pool gives nothing, this object is skipped without a retry or an event.
    if (!go) return;
    // Objects without a QAIBase need no target and go straight to the event.
    if (auto* agent = go->GetComponent<Ai::QAIBase>()) {
        agent->InitAi(at);
        agent->SetTarget(ThePlayer(), Ai::AIMission::AttackToTarget);
    }
    SpawnedEvent.Invoke(*go, poolName);
}

engine::Routine SpawnManager::DoSpawn(int level) {
    if (level < 0 || level >= static_cast<int>(spawnSteps.size())) co_return;
    // Copied because the coroutine pauses between frames, and a reference would dangle if the
    // table were changed meanwhile.
    const SpawnStep step = spawnSteps[static_cast<size_t>(level)];
    for (const Biologys& kind : step.biologys) {
        for (int i = 0; i < kind.SpawnNumber; ++i) {
            // Spots are drawn around wherever the player is now.
            while (!ThePlayer())
                co_await engine::Wait::Frame();
            engine::Vector3 candidate = Candidate(ThePlayer()->transform().position(), SpawnRadius);
            // Only a failed spot costs a frame, so a crowded area delays the wave instead of
            // shrinking it. If the player is gone, the old spot is tested again.
            while (!CheckCanSpawn(candidate, CheckSpawnRadius, CheckSpawnLayer)) {
                if (engine::GameObject* player = ThePlayer())
                    candidate = Candidate(player->transform().position(), SpawnRadius);
                co_await engine::Wait::Frame();
            }
            Place(kind.BiologyPoolName, candidate);
        }
    }
}

// The name is taken by value so that it lives in the coroutine across its pauses.
engine::Routine SpawnManager::SpawnObj(std::string objPoolName, int SpawnAmount, float spawnRadius,
                                       float checkSpawnRadius, engine::LayerMask layerMask) {
    for (int i = 0; i < SpawnAmount; ++i) {
        const engine::Vector3 centre = MapSpawnCenter ? MapSpawnCenter->position() : transform().position();
        // Inner bound 0 lets objects land right up to the centre.
        engine::Vector3 candidate = Candidate(centre, {0, spawnRadius});
        while (!CheckCanSpawn(candidate, checkSpawnRadius, layerMask)) {
            candidate = Candidate(centre, {0, spawnRadius});
            co_await engine::Wait::Frame();
        }
        Place(objPoolName, candidate);
    }
}

bool SpawnManager::OnMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == "Spawn") {
        // A "Spawn" message without an int still counts as handled, but starts nothing.
        if (const int* level = std::get_if<int>(&arg)) Spawn(*level);
        return true;
    }
    if (name == "StopSpawn")
        StopSpawn();
    else if (name == "CteateSpawnWaring")
        CteateSpawnWaring();
    else
        return false;
    return true;
}

} // namespace Quarn::Spawn
