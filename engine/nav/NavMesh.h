#pragma once
// The navigation mesh of a level: built from the ground and the static solids, carved at run time by
// box and cylinder obstacles through a tile cache, and asked for nearest points and paths.
#include "engine/nav/NavTypes.h"

#include <filesystem>
#include <functional>
#include <memory>

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces any earlier mesh. Throws std::invalid_argument naming the bad field of the input or the
    // settings, or std::runtime_error when the mesh cannot be made.
    void Build(const NavBuildInput& input, const NavBuildSettings& settings = {});
    bool IsBuilt() const;
    // Where the built tile layers are kept between runs: a Build from the same input, settings and code
    // reads them back from this file instead of building them, and one that finds the file missing,
    // stale or damaged builds them and writes it anew (a damaged or unwritable file is logged once). The
    // mesh is the same either way. Empty, the default, builds every time and writes nothing.
    void SetBakeFile(std::filesystem::path file);
    const std::filesystem::path& BakeFile() const;
    // Whether the last Build read its tile layers from the bake file.
    bool BuiltFromBake() const;
    const NavBuildSettings& Settings() const;
    // The built rectangle, x and z.
    Vector2 AreaMin() const;
    Vector2 AreaMax() const;

    // The nearest mesh point within `maxDistance` of `position`, over all areas.
    bool SamplePosition(Vector3 position, float maxDistance, NavMeshHit& hit) const;
    // A path from the mesh near `from` to the mesh near `to`: Complete when it reaches `to`'s part of
    // the mesh, Partial when it ends at the reachable point nearest to it, Invalid (and false) when
    // either end is off the mesh.
    bool CalculatePath(Vector3 from, Vector3 to, NavPath& path) const;

    // Obstacles are inflated by the agent radius so that agents keep their bodies off them. They carve
    // the mesh once the tile layers they touch are rebuilt (every layer their bounds reach). 0 when
    // refused (bad size, too many obstacles).
    NavObstacleId AddBoxObstacle(Vector3 center, Vector3 halfExtents, float yawDegrees = 0);
    NavObstacleId AddCylinderObstacle(Vector3 base, float radius, float height);
    bool RemoveObstacle(NavObstacleId id);
    int ObstacleCount() const;
    // Rebuilds at most `maxTiles` tile layers touched by added or removed obstacles, now; true when none
    // is left. A layer handed to the worker counts as one, and is waited for.
    bool UpdateObstacles(int maxTiles = 1 << 30);
    // The same one layer at a time over frames: Start hands the next waiting layer to a worker thread,
    // which builds it from the obstacles on it at that moment, and Finish, called later on the frame
    // loop, swaps it into the mesh, building it there and then if the worker has not finished it. The
    // mesh changes only in Finish, so a run is the same however fast the worker is. Start returns false
    // when no layer waits or one is already handed over; Finish false when none was.
    bool StartObstacleRebuild();
    // On the frames between, the frame loop's own build of the layer handed over is taken on to
    // `frame` of `frames` of its steps, unless the worker has finished it, so that a late worker leaves
    // Finish only the rest. It changes nothing that can be seen: only which frame pays.
    void AdvanceObstacleRebuild(int frame, int frames);
    bool FinishObstacleRebuild();
    bool ObstacleRebuildStarted() const;
    // No layer waits to be rebuilt and none is handed over.
    bool ObstaclesUpToDate() const;
    // Makes the worker take longer over each layer (run on the worker once a layer is built), so that
    // tests can show a late worker changes nothing.
    void SetRebuildDelayForTests(std::function<void()> delay);
    // Changes each time the mesh changes: built, or tiles rebuilt for obstacles.
    uint64_t Revision() const;
    // The tiles rebuilt since the last call, each once.
    std::vector<NavArea> TakeChangedAreas();
    // Where the rebuilt tiles changed for the obstacles: the parts of the added or removed obstacles'
    // bounds (grown by the agent radius) that lie on the tiles rebuilt since the last call.
    std::vector<NavArea> TakeChangedFootprints();

    // The polygon nearest to `position` within the box of half size `extents`, and the point on it
    // (Detour's nearest, which favours a polygon right under the point), or 0.
    uint64_t NearestPoly(const float* position, const float* extents, float* nearest) const;

    // The Detour objects, for the agents and for comparisons.
    dtNavMesh* DetourMesh() const;
    dtNavMeshQuery* DetourQuery() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
