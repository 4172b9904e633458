#pragma once
// The scene's navigation: the mesh built at level load and kept for the scene's life, its run-time
// obstacles, its queries, and the agents it moves once per frame after Update.
//
// The level builds it once, from the terrain's height and the static colliders marked as navigation
// geometry: scene.Service<NavWorld>().Build(input). Buildings then come and go as obstacles.
//
// Hordes: agents whose destinations lie within `shareRadius` of one another share one distance map
// over the navigation grid once at least `minAgentsForField` of them do. The map follows the latest
// destination any of them asked for and is refreshed every `fieldRefreshInterval` seconds, computed in
// slices so that no frame pays for a whole one. Other agents follow their own Detour paths. All agents
// keep apart through lists of their neighbours, made again only once someone has moved far enough
// (a crowd jostling too hard for lists to last is searched through a spatial hash instead).
#include "engine/core/Scene.h"
#include "engine/nav/FlowField.h"
#include "engine/nav/NavGrid.h"
#include "engine/nav/NavMesh.h"

#include <vector>

namespace engine {

class NavAgent;
class NavObstacle;
class Transform;

struct NavCrowdSettings {
    float shareRadius = 2.0f;
    int minAgentsForField = 8;
    int maxFields = 4;
    float fieldRefreshInterval = 0.25f;
    // Cell expansions per frame over all the shared maps being computed (twice as many while a map
    // its agents wait for is being made).
    int fieldBudget = 6000;
    // Of that, what maps made again only because obstacles changed the grid may take, and what they may
    // take on a frame that carves a building into the mesh or the grid (the old maps serve meanwhile).
    int fieldRemakeBudget = 4000;
    int fieldRemakeBudgetWhileCarving = 1000;
    // And what maps toward a target that moved may take while the maps before them serve (a player
    // walking on, a driver getting in or out of a vehicle, a horde turned toward another building),
    // except that a large one takes what finishes it within about fieldMoveFrames frames, judged by
    // the cells the map before it swept.
    int fieldMoveBudget = 1000;
    int fieldMoveFrames = 30;
    // Detour path searches per frame; the rest stay pending.
    int maxPathsPerStep = 32;
    // A building's tile layers are rebuilt one at a time on a worker thread, each swapped into the mesh
    // this many frames after it was handed over (re-planning at once the paths through it).
    int tileSwapFrames = 2;
    // Frames over which a rebuilt tile is read into the horde grid, one band of it each; no frame both
    // swaps a layer in and reads a band.
    int gridBandsPerTile = 3;
    // How far from the mesh Warp and enabling an agent may look for it.
    float warpDistance = 2.0f;
};

enum class NavAgentMode : uint8_t { Idle, Path, Field };

// The state the navigation step keeps per agent, contiguous for the frame's pass.
struct NavAgentSlot {
    NavAgent* owner = nullptr;
    Transform* transform = nullptr;
    NavAgentParams params;
    Vector3 position;
    Vector3 velocity;
    Vector3 destination;
    float remaining = 0;
    float yaw = 0; // degrees
    uint64_t writtenVersion = 0;
    uint64_t polyRef = 0;
    int field = -1;
    int corner = 0;
    NavAgentMode mode = NavAgentMode::Idle;
    NavPathStatus status = NavPathStatus::Invalid;
    bool onMesh = false;
    bool pending = false;
    bool stopped = false;
    // Arrived, or held in the crowd behind agents that have: it stops pressing on.
    bool settled = false;
    std::vector<Vector3> corners;
    // What steering on a shared map last read for the cell the agent stood in, read again once it
    // stands in another cell or the map or the grid has changed.
    struct MapRead {
        int cell = -1; // none: read again (and whenever it leaves a map)
        uint64_t map = 0, grid = 0;
        int32_t distance = 0, shortfall = 0;
        int ahead = -1; // kLookAhead cells down the map
    } mapRead;
};

class NavWorld final : public SceneService {
public:
    explicit NavWorld(Scene& scene);
    ~NavWorld() override;

    // Builds the mesh and the grid; agents already enabled are put on the new mesh.
    void Build(const NavBuildInput& input, const NavBuildSettings& settings = {});
    // Where the mesh keeps its built tiles between runs (see NavMesh::SetBakeFile); set before Build.
    void SetBakeFile(std::filesystem::path file) { mesh_.SetBakeFile(std::move(file)); }
    bool IsBuilt() const { return mesh_.IsBuilt(); }
    const NavMesh& Mesh() const { return mesh_; }
    const NavGrid& Grid() const { return grid_; }
    NavCrowdSettings& CrowdSettings() { return crowd_; }

    bool SamplePosition(Vector3 position, float maxDistance, NavMeshHit& hit) const {
        return mesh_.SamplePosition(position, maxDistance, hit);
    }
    bool CalculatePath(Vector3 from, Vector3 to, NavPath& path) const {
        return mesh_.CalculatePath(from, to, path);
    }

    // An added obstacle's footprint (grown by the agent radius, as the mesh carves it) is closed on
    // the horde grid at once; the mesh is carved and read into the grid over the next frames.
    NavObstacleId AddBoxObstacle(Vector3 center, Vector3 halfExtents, float yawDegrees = 0);
    NavObstacleId AddCylinderObstacle(Vector3 base, float radius, float height);
    bool RemoveObstacle(NavObstacleId id);
    // Carves every pending obstacle change into the mesh now, instead of over the next frames.
    void FlushObstacles();
    // See NavMesh::SetRebuildDelayForTests.
    void SetRebuildDelayForTests(std::function<void()> delay) {
        mesh_.SetRebuildDelayForTests(std::move(delay));
    }

    // One navigation step of `dt` seconds: obstacles, shared maps, paths, then every agent moves.
    void Simulate(float dt);
    void AfterUpdate(float dt) override { Simulate(dt); }

    int AgentCount() const { return static_cast<int>(agents_.size()); }
    int FieldCount() const;

    // Finds the bodies each agent keeps apart from by walking every coarse hash bucket round it over
    // all agents instead of reading its list of neighbours, and reads the shared maps afresh for every
    // agent instead of keeping what it read for the cell it stands in: agents move the same, only
    // slower; for checking the lists and what is kept against.
    bool recomputeEachStep = false;

private:
    friend class NavAgent;
    friend class NavObstacle;
    struct Field {
        FlowField map;
        Vector2 wanted; // the latest destination asked for by a member
        float sinceRefresh = 0;
        float idleTime = 0;
        int members = 0;
        bool active = false;
        bool stale = false; // a member stands beyond the map's reach
        // Why the map being made is made: members wait for it (none yet, or one stands beyond the map in
        // use), its target moved while the map in use serves, or obstacles changed the grid under the
        // same target.
        enum class Making : uint8_t { Waited, Moved, Remade } making = Making::Waited;
        int swept = 0;     // cells the map being made has swept so far
        int lastSweep = 0; // and the last map made, in all
    };
    // The top of a static solid agents may stand on, over its footprint.
    struct SolidTop {
        Vector3 center;
        Quaternion inverse;
        Vector2 half; // footprint half size, or the radius twice for a cylinder
        float top;
        bool round;
    };
    struct MappedPoint {
        Vector3 query, result;
        uint64_t revision = 0; // the mesh's, when it was mapped; 0 for none
        bool ok = false;
    };

    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    NavAgentSlot& SlotOf(const NavAgent& agent);
    bool Place(NavAgentSlot& a, Vector3 position);
    float SurfaceHeight(float x, float z, float meshHeight) const;
    // The height to stand at on the mesh point `p`.
    float StandingHeight(Vector3 p) const;
    bool MapDestination(Vector3 target, Vector3& onMesh);
    bool SetDestination(NavAgentSlot& a, Vector3 target);
    void ResetPath(NavAgentSlot& a);
    void LeaveField(NavAgentSlot& a);
    void WriteTransform(NavAgentSlot& a, bool moved, float dt);

    // Carves waiting obstacles and spends this frame's share of the work they bring; `all` does all of it.
    void ApplyObstacleChanges(bool all);
    void ReadGridBand();
    void CarveWaitingObstacles();
    void SyncMovedTransforms();
    void AssignPending(bool withPaths);
    void RefreshFields(float dt);
    void PlanPaths();
    void BuildHash();
    void Move(float dt);
    void MoveAgent(size_t index, float dt, float maxStride);
    Vector3 SteerField(NavAgentSlot& a);
    Vector3 SteerPath(NavAgentSlot& a);
    Vector3 Separation(int index, Vector3& velocity, bool& besideSettled);
    // Starts the field's next map and runs up to `budget` cell expansions of it; returns those run.
    int BeginMap(Field& field, int index, int budget);
    // Runs up to `budget` cell expansions of the field's map being made; returns those run.
    int Sweep(Field& field, int budget);
    static bool PathCrosses(const NavAgentSlot& a, const std::vector<NavArea>& areas);
    int CellFor(Vector3 p) const;
    void ConstrainOnGrid(NavAgentSlot& a, Vector3 wanted);
    void ConstrainOnMesh(NavAgentSlot& a, Vector3 wanted);

    NavMesh mesh_;
    NavGrid grid_;
    std::function<float(float, float)> ground_;
    std::vector<SolidTop> tops_;
    // The tops whose footprint may reach each square of a coarse grid over the area, in the order of
    // tops_, so that a height looks only at those.
    struct TopIndex {
        Vector2 min;
        float cell = 1;
        int width = 0, height = 0;
        std::vector<std::vector<uint32_t>> squares;
    } topIndex_;
    void IndexTops(Vector2 areaMin, Vector2 areaMax);
    NavCrowdSettings crowd_;
    std::vector<NavAgentSlot> agents_;
    // Enabled obstacle components, carved again whenever the mesh is built.
    std::vector<NavObstacle*> owned_;
    bool obstaclesWaiting_ = false;
    std::vector<Field> fields_;
    // Bands of rebuilt tiles still to be read into the grid, in order.
    std::vector<NavArea> gridBands_;
    int framesSinceHandOver_ = 0;
    // This frame carves: a tile layer waits, is in flight or swapped in, or a band of one is read.
    bool carvingFrame_ = false;
    // Footprints of obstacles added since the grid last caught up with the mesh, closed again after
    // each band read from a mesh not yet carved for them (unless taken away since).
    struct Footprint {
        NavObstacleId id;
        Vector2 center, half;
        float yaw; // radians
        bool round;
        bool removed;
        bool reblocked; // closed again after a band read
        NavArea bounds;
        std::vector<NavArea> tiles; // the tiles under it not rebuilt since it came
    };
    std::vector<Footprint> freshFootprints_;
    void BlockFootprint(NavObstacleId id, Vector2 center, Vector2 half, float yaw, bool round);
    // Destinations mapped onto the mesh, by a hash of the point (a creature heading for a building asks
    // for the same point every frame, and there are many buildings).
    std::vector<MappedPoint> mapCache_;
    uint64_t meshRevision_ = 0;
    size_t pathCursor_ = 0;
    size_t fieldCursor_ = 0;
    float demandTimer_ = 0;
    // Separation. Each agent keeps a list of the agents that stood within their reach plus kSkin of
    // it when the lists were made; while no agent has moved half kSkin from where it stood then, the
    // list holds every body near enough to matter, and the lists are made again (over a grid of
    // square metres laid over the plane and wrapped every kGridSide cells) only once one has. A body
    // found near is then handled in the order of a coarser hash of cells (one wide enough for the
    // widest pair), bucket after bucket, so that where each agent ends up does not depend on how the
    // bodies were found.
    struct HashPoint {
        float x, y, z, radius;
        uint32_t bucket; // its cell of the coarse hash, where it stood at the start of the step
        bool onMesh;
        bool strayed; // moved half kSkin from where its list was made: found by a search of strays_
    };
    std::vector<HashPoint> hashPoints_; // by agent, kept up to date as agents move
    // What else separation reads of a body near an agent, by agent, kept up to date as agents move.
    struct Body {
        float vx, vz, remaining;
        float destinationX, destinationZ;
        NavAgentMode mode;
        bool settled;
    };
    std::vector<Body> bodies_;
    std::vector<uint32_t> strays_;             // the agents that strayed, in the order they did
    std::vector<Vector2> listedAt_;            // where each agent stood when the lists were made
    std::vector<float> listedRadius_;          // and its radius then
    std::vector<uint32_t> listBegin_, listed_; // agent i's list is listed_[listBegin_[i], listBegin_[i + 1])
    bool listsStale_ = true;                   // agents came or went since the lists were made
    // A crowd jostling too hard for lists to pay for their making (or so packed that they are as long
    // as a bucket search) is searched bucket by bucket instead, for kBucketSteps steps before lists are
    // tried again. The work of each is counted in bodies looked at, the lists' with their making.
    bool byBuckets_ = false;
    int listSteps_ = 0;   // steps the lists in use have served
    int bucketSteps_ = 0; // steps left to search by buckets
    mutable int64_t listWork_ = 0, bucketWork_ = 0;
    int64_t bucketWorkPerStep_ = -1; // the last bucket search's, or none yet
    struct BucketRange {
        int32_t begin = 0, end = 0;
    };
    std::vector<BucketRange> bucketRanges_;                       // each bucket's agents in bucketAgents_
    std::vector<uint32_t> bucketAgents_, bucketOf_, bucketsUsed_; // agents by bucket, in ascending order
    struct GridCell {
        int32_t begin = 0, end = 0;
        float maxRadius = 0;
    };
    std::vector<GridCell> gridCells_;
    std::vector<uint32_t> gridCellOf_, gridUsed_, gridAgents_;
    // The bodies an agent's separation handles, sorted into the coarse hash's order.
    std::vector<uint64_t> nearby_;
    static Body BodyOf(const NavAgentSlot& a);
    bool ListsHold() const;
    void FillBuckets();
    Vector3 SeparationInBuckets(int index, Vector3& velocity, bool& besideSettled) const;
    void MakeLists();
    Vector3 SeparationByBuckets(int index, Vector3& velocity, bool& besideSettled) const;
    // One body near agent `index`: agent j, standing at `at`.
    static void Separate(const NavAgentSlot& a, int index, int j, Vector3 at, float radius, const Body& o,
                         Vector3& velocity, Vector3& push, bool& besideSettled);
    float hashCell_ = 1;
    float maxRadius_ = 0.5f;
};

} // namespace engine
