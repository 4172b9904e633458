#include "engine/nav/NavWorld.h"

#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMath.h"
#include "engine/nav/NavObstacle.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr uint32_t kHashSize = 1u << 13;
// A corner counts as passed this close.
constexpr float kCornerReach = 0.15f;
// Within this path distance of a shared map's end, agents steer straight at their own destination.
constexpr float kNearRange = 3.0f;
// Agents on a shared map aim this many cells down the map, which straightens their walk.
constexpr int kLookAhead = 3;
// A map nobody has followed for this long is dropped.
constexpr float kFieldIdleLifetime = 2.0f;
constexpr float kSameDestinationSq = 1e-4f;
constexpr float kEndExtents[3] = {10.0f, 5.0f, 10.0f};
// Agents further apart in height than this are on different floors and do not push each other.
constexpr float kSeparationHeight = 1.5f;
constexpr size_t kMapCacheSize = 512; // a power of two
constexpr int kMaxCandidates = 64;
// A map reaches this far past its farthest agent, for the agents walking on before the next one.
constexpr float kMapMargin = 8.0f;
// A first map gets this many times a refresh's share of the frame, so its agents do not wait long.
constexpr int kFirstMapShare = 2;
// A settled agent holds back the agents within this many body widths of it.
constexpr float kReachSettled = 1.15f;
// An agent this close past its stopping distance has arrived.
constexpr float kArrived = 0.05f;
// How far round an obstacle's bounds a path counts as running through them.
constexpr float kFootprintMargin = 0.5f;
// Separation's grid: square cells of kGridCell metres, kGridSide × kGridSide of them before it wraps.
constexpr float kGridCell = 1.0f;
constexpr int kGridSide = 128;
// Separation's lists hold the agents this much (and kGridSlack, for rounding) beyond reach.
constexpr float kSkin = 0.4f;
// Before any bucket search has been counted, lists that last fewer steps than this are not worth
// making; after, those that cost more than it.
constexpr int kStepsWorthLists = 3;
constexpr int kBucketSteps = 64;
// Fewer agents than this are always searched by buckets.
constexpr size_t kListsFrom = 16;
constexpr float kGridSlack = 0.01f;

float YawOf(Vector3 forward) {
    return std::atan2(forward.x, forward.z) * kRad2Deg;
}

const dtQueryFilter& Filter() {
    static const dtQueryFilter filter;
    return filter;
}

using navmath::CeilToInt;
using navmath::FloorToInt;

int GridCoord(float v) {
    return FloorToInt(v * (1.0f / kGridCell));
}
uint32_t GridSlot(int x, int z) {
    return static_cast<uint32_t>(z & (kGridSide - 1)) * kGridSide +
           static_cast<uint32_t>(x & (kGridSide - 1));
}

uint32_t HashCell(int x, int z) {
    return (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u) & (kHashSize - 1);
}

float Distance2D(float ax, float az, float bx, float bz) {
    return navmath::PlanarLength(ax - bx, az - bz);
}
float Distance2D(Vector3 a, Vector3 b) {
    return navmath::PlanarLength(a.x - b.x, a.z - b.z);
}
float Distance2D(Vector3 a, Vector2 b) {
    return navmath::PlanarLength(a.x - b.x, a.z - b.y);
}

// The speed to ask for with `left` metres to go: full speed, or slower so as to stop at the goal.
float ArrivalSpeed(const NavAgentParams& p, float left, float dt) {
    const float toGo = left - p.stoppingDistance;
    if (toGo <= 0) return 0;
    float s = p.speed;
    if (p.autoBraking) s = std::min(s, std::sqrt(2.0f * std::max(p.acceleration, 0.01f) * toGo));
    if (dt > 0) s = std::min(s, toGo / dt);
    return s;
}

} // namespace

NavWorld::NavWorld(Scene&) {}

NavWorld::~NavWorld() {
    for (NavObstacle* o : owned_) {
        o->id_ = 0;
        o->world_ = nullptr;
    }
    for (NavAgentSlot& a : agents_) {
        a.owner->world_ = nullptr;
        a.owner->slot_ = -1;
    }
}

int NavWorld::FieldCount() const {
    return static_cast<int>(
        std::count_if(fields_.begin(), fields_.end(), [](const Field& f) { return f.active; }));
}

void NavWorld::Build(const NavBuildInput& input, const NavBuildSettings& settings) {
    mesh_.Build(input, settings);
    const float maxStep = settings.maxClimb + settings.flowCellSize * std::tan(settings.maxSlope * kDeg2Rad);
    grid_.Init(input.areaMin, input.areaMax, settings.flowCellSize, maxStep);
    ground_ = input.height;
    tops_.clear();
    for (const NavBox& b : input.boxes) {
        float top = -kInfinity;
        for (int i = 0; i < 8; ++i) {
            Vector3 corner{(i & 1) ? b.halfExtents.x : -b.halfExtents.x,
                           (i & 2) ? b.halfExtents.y : -b.halfExtents.y,
                           (i & 4) ? b.halfExtents.z : -b.halfExtents.z};
            top = std::max(top, (b.center + b.rotation * corner).y);
        }
        tops_.push_back(
            {b.center, Quaternion::Inverse(b.rotation), {b.halfExtents.x, b.halfExtents.z}, top, false});
    }
    for (const NavCylinder& c : input.cylinders)
        tops_.push_back({c.base, Quaternion::Identity(), {c.radius, c.radius}, c.base.y + c.height, true});
    IndexTops(input.areaMin, input.areaMax);
    grid_.Rasterize(*mesh_.DetourMesh(), {input.areaMin.x, input.areaMin.y, input.areaMax.x, input.areaMax.y},
                    [this](float x, float z, float h) { return SurfaceHeight(x, z, h); });
    meshRevision_ = mesh_.Revision();
    gridBands_.clear();
    freshFootprints_.clear();
    // The shared maps are made ready for the grid now rather than when the first hordes gather.
    fields_.clear();
    fields_.resize(static_cast<size_t>(std::max(crowd_.maxFields, 0)));
    for (Field& f : fields_)
        f.map.Prepare(grid_);
    mapCache_.clear();
    for (NavAgentSlot& a : agents_) {
        a.field = -1;
        ResetPath(a);
        a.onMesh = Place(a, a.transform->position());
        if (a.onMesh) WriteTransform(a, true, 0);
    }
    for (NavObstacle* o : owned_)
        o->id_ = 0; // the old mesh's obstacles went with it
    obstaclesWaiting_ = !owned_.empty();
    if (obstaclesWaiting_) FlushObstacles();
}

void NavWorld::CarveWaitingObstacles() {
    obstaclesWaiting_ = false;
    if (!mesh_.IsBuilt()) return;
    for (NavObstacle* o : owned_)
        o->Carve();
}

void NavWorld::FlushObstacles() {
    if (obstaclesWaiting_) CarveWaitingObstacles();
    ApplyObstacleChanges(true);
}

NavAgentSlot& NavWorld::SlotOf(const NavAgent& agent) {
    return agents_[static_cast<size_t>(agent.slot_)];
}

void NavWorld::Register(NavAgent& agent) {
    NavAgentSlot a;
    a.owner = &agent;
    a.transform = &agent.transform();
    a.params = agent.params_;
    a.stopped = agent.stopped_;
    a.position = a.transform->position();
    a.yaw = YawOf(a.transform->forward());
    agent.world_ = this;
    agent.slot_ = static_cast<int>(agents_.size());
    agents_.push_back(std::move(a));
    listsStale_ = true;
    NavAgentSlot& slot = agents_.back();
    if (IsBuilt() && Place(slot, slot.position)) WriteTransform(slot, true, 0);
    slot.writtenVersion = slot.transform->Version();
}

void NavWorld::Unregister(NavAgent& agent) {
    const size_t index = static_cast<size_t>(agent.slot_);
    LeaveField(agents_[index]);
    if (index + 1 != agents_.size()) {
        agents_[index] = std::move(agents_.back());
        agents_[index].owner->slot_ = static_cast<int>(index);
    }
    agents_.pop_back();
    listsStale_ = true;
    agent.world_ = nullptr;
    agent.slot_ = -1;
}

// The mesh is coarse in height (its polygons are flat, with no detail over hills), so where agents stand
// comes from the ground and the solids it was built from.
void NavWorld::IndexTops(Vector2 areaMin, Vector2 areaMax) {
    TopIndex& index = topIndex_;
    index.squares.clear();
    index.width = index.height = 0;
    const float extent = std::max(areaMax.x - areaMin.x, areaMax.y - areaMin.y);
    if (tops_.empty() || !(extent > 0) || !std::isfinite(extent)) return;
    index.min = areaMin;
    index.cell = std::max(4.0f, extent / 256.0f);
    index.width = static_cast<int>(std::ceil((areaMax.x - areaMin.x) / index.cell)) + 1;
    index.height = static_cast<int>(std::ceil((areaMax.y - areaMin.y) / index.cell)) + 1;
    index.squares.assign(static_cast<size_t>(index.width) * static_cast<size_t>(index.height), {});
    for (uint32_t i = 0; i < tops_.size(); ++i) {
        const SolidTop& t = tops_[i];
        // A point farther from the centre than the footprint's corner is outside it, turned or not;
        // the margin covers rounding.
        const float reach = (t.round ? t.half.x : std::hypot(t.half.x, t.half.y)) * 1.001f + 1e-3f;
        const float inv = 1.0f / index.cell;
        const int x0 = std::max(0, static_cast<int>(std::floor((t.center.x - reach - areaMin.x) * inv)));
        const int x1 =
            std::min(index.width - 1, static_cast<int>(std::floor((t.center.x + reach - areaMin.x) * inv)));
        const int z0 = std::max(0, static_cast<int>(std::floor((t.center.z - reach - areaMin.y) * inv)));
        const int z1 =
            std::min(index.height - 1, static_cast<int>(std::floor((t.center.z + reach - areaMin.y) * inv)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                index
                    .squares[static_cast<size_t>(z) * static_cast<size_t>(index.width) +
                             static_cast<size_t>(x)]
                    .push_back(i);
    }
}

float NavWorld::SurfaceHeight(float x, float z, float meshHeight) const {
    float best = ground_ ? ground_(x, z) : 0.0f;
    float gap = std::fabs(best - meshHeight);
    auto consider = [&](const SolidTop& t) {
        const Vector3 local = t.inverse * Vector3{x - t.center.x, 0, z - t.center.z};
        const bool inside = t.round ? local.x * local.x + local.z * local.z <= t.half.x * t.half.x
                                    : std::fabs(local.x) <= t.half.x && std::fabs(local.z) <= t.half.y;
        if (inside && std::fabs(t.top - meshHeight) < gap) {
            best = t.top;
            gap = std::fabs(t.top - meshHeight);
        }
    };
    const TopIndex& index = topIndex_;
    const float fx = std::floor((x - index.min.x) / index.cell),
                fz = std::floor((z - index.min.y) / index.cell);
    if (fx >= 0 && fz >= 0 && fx < static_cast<float>(index.width) && fz < static_cast<float>(index.height)) {
        const size_t square =
            static_cast<size_t>(fz) * static_cast<size_t>(index.width) + static_cast<size_t>(fx);
        for (uint32_t i : index.squares[square])
            consider(tops_[i]);
    } else {
        for (const SolidTop& t : tops_)
            consider(t); // off the area (or no index): every top
    }
    return best;
}

float NavWorld::StandingHeight(Vector3 p) const {
    const int cell = grid_.CellOf(p.x, p.z);
    return grid_.Walkable(cell) ? grid_.HeightAt(p.x, p.z, cell) : SurfaceHeight(p.x, p.z, p.y);
}

bool NavWorld::Place(NavAgentSlot& a, Vector3 position) {
    NavMeshHit hit;
    if (!mesh_.SamplePosition(position, crowd_.warpDistance, hit)) return false;
    a.position = {hit.position.x, StandingHeight(hit.position), hit.position.z};
    a.velocity = Vector3::Zero();
    a.polyRef = 0;
    a.onMesh = true;
    a.settled = false;
    return true;
}

bool NavWorld::MapDestination(Vector3 target, Vector3& onMesh) {
    if (mapCache_.size() != kMapCacheSize) mapCache_.assign(kMapCacheSize, {});
    const uint32_t hash = (std::bit_cast<uint32_t>(target.x) * 73856093u) ^
                          (std::bit_cast<uint32_t>(target.y) * 19349663u) ^
                          (std::bit_cast<uint32_t>(target.z) * 83492791u);
    MappedPoint& m = mapCache_[(hash ^ (hash >> 15)) & (kMapCacheSize - 1)];
    if (m.revision != mesh_.Revision() || !(m.query == target)) {
        float nearest[3];
        const uint64_t ref = mesh_.NearestPoly(&target.x, kEndExtents, nearest);
        const Vector3 p{nearest[0], nearest[1], nearest[2]};
        m = {target, {p.x, ref ? StandingHeight(p) : p.y, p.z}, mesh_.Revision(), ref != 0};
    }
    onMesh = m.result;
    return m.ok;
}

bool NavWorld::SetDestination(NavAgentSlot& a, Vector3 target) {
    if (!IsBuilt() || !a.onMesh) return false;
    Vector3 d;
    if (!MapDestination(target, d)) return false;
    if ((a.mode != NavAgentMode::Idle || a.pending) &&
        (d - a.destination).SqrMagnitude() < kSameDestinationSq)
        return true;
    a.destination = d;
    if (a.mode == NavAgentMode::Field) {
        Field& f = fields_[static_cast<size_t>(a.field)];
        if (Distance2D(d, f.wanted) <= crowd_.shareRadius) {
            f.wanted = d.XZ();
            return true;
        }
        LeaveField(a);
    }
    a.pending = true;
    return true;
}

void NavWorld::LeaveField(NavAgentSlot& a) {
    a.mapRead.cell = -1;
    if (a.field >= 0) fields_[static_cast<size_t>(a.field)].members--;
    a.field = -1;
    if (a.mode == NavAgentMode::Field) a.mode = NavAgentMode::Idle;
}

void NavWorld::ResetPath(NavAgentSlot& a) {
    LeaveField(a);
    a.mode = NavAgentMode::Idle;
    a.pending = false;
    a.corners.clear();
    a.corner = 0;
    a.status = NavPathStatus::Invalid;
    a.remaining = 0;
}

void NavWorld::ApplyObstacleChanges(bool all) {
    if (obstaclesWaiting_) CarveWaitingObstacles();
    // Tile layers are rebuilt on a worker thread: one is handed over at the end of a frame and swapped
    // into the mesh `tileSwapFrames` frames later, so that the mesh changes on the same frame however
    // fast the worker is. Should the worker be late (it had no core), the frame loop builds the layer
    // itself in steps over the frames up to the swap rather than all on that one. A frame either swaps a
    // layer in or reads one band of a rebuilt tile into the grid, never both. The grid lags the mesh
    // meanwhile, but an added obstacle's footprint was closed on it when the obstacle came
    // (BlockFootprint).
    carvingFrame_ = !all && (!mesh_.ObstaclesUpToDate() || !gridBands_.empty());
    if (all) {
        mesh_.UpdateObstacles();
    } else if (mesh_.ObstacleRebuildStarted() && ++framesSinceHandOver_ >= crowd_.tileSwapFrames) {
        mesh_.FinishObstacleRebuild();
    } else {
        if (!gridBands_.empty()) ReadGridBand();
        if (mesh_.ObstacleRebuildStarted())
            mesh_.AdvanceObstacleRebuild(framesSinceHandOver_, crowd_.tileSwapFrames);
    }
    if (!all && mesh_.StartObstacleRebuild()) framesSinceHandOver_ = 0;
    if (mesh_.Revision() != meshRevision_) {
        meshRevision_ = mesh_.Revision();
        const int bands = std::max(all ? 1 : crowd_.gridBandsPerTile, 1);
        for (const NavArea& area : mesh_.TakeChangedAreas()) {
            for (Footprint& f : freshFootprints_)
                f.tiles.erase(std::remove_if(f.tiles.begin(), f.tiles.end(),
                                             [&](const NavArea& t) {
                                                 return t.minX == area.minX && t.minZ == area.minZ;
                                             }),
                              f.tiles.end());
            const float step = (area.maxZ - area.minZ) / static_cast<float>(bands);
            for (int b = 0; b < bands; ++b)
                gridBands_.push_back(
                    {area.minX, area.minZ + step * static_cast<float>(b), area.maxX,
                     b + 1 == bands ? area.maxZ : area.minZ + step * static_cast<float>(b + 1)});
        }
        // Only the paths that run through an obstacle added or taken away are planned again (a path
        // round an obstacle runs along its bounds, hence the margin); the others are still walkable as
        // they are. A path that fell short is planned again too, as the change may have opened its way.
        // Paths follow the mesh, so they are planned on the new one at once.
        std::vector<NavArea> footprints = mesh_.TakeChangedFootprints();
        for (NavArea& f : footprints)
            f = {f.minX - kFootprintMargin, f.minZ - kFootprintMargin, f.maxX + kFootprintMargin,
                 f.maxZ + kFootprintMargin};
        for (NavAgentSlot& a : agents_) {
            a.polyRef = 0;
            if (a.mode == NavAgentMode::Path &&
                (a.status != NavPathStatus::Complete || PathCrosses(a, footprints)))
                a.pending = true;
        }
    }
    if (all)
        while (!gridBands_.empty())
            ReadGridBand();
    // Once the mesh and the grid have caught up, a footprint closed by hand is read once more from the
    // mesh unless its own tiles' reads were the last word on it: a footprint closed again after a read
    // may close a little more than the carving, and an obstacle taken away before it was carved leaves
    // its footprint to reopen.
    if (gridBands_.empty() && mesh_.ObstaclesUpToDate() && !freshFootprints_.empty()) {
        for (const Footprint& f : freshFootprints_)
            if (f.removed || f.reblocked || !f.tiles.empty()) gridBands_.push_back(f.bounds);
        freshFootprints_.clear();
        if (all)
            while (!gridBands_.empty())
                ReadGridBand();
    }
}

void NavWorld::BlockFootprint(NavObstacleId id, Vector2 center, Vector2 half, float yaw, bool round) {
    if (id == 0) return;
    const float reach = round ? half.x : std::sqrt(half.x * half.x + half.y * half.y);
    const NavArea bounds{center.x - reach, center.y - reach, center.x + reach, center.y + reach};
    Footprint f{id, center, half, yaw, round, false, false, bounds, {}};
    // The tiles under it, each crossed off once rebuilt (and so read from the mesh).
    const float tile = static_cast<float>(mesh_.Settings().tileSize) * mesh_.Settings().cellSize;
    const Vector2 origin = mesh_.AreaMin();
    for (float z = std::floor((bounds.minZ - origin.y) / tile);
         z <= std::floor((bounds.maxZ - origin.y) / tile); ++z)
        for (float x = std::floor((bounds.minX - origin.x) / tile);
             x <= std::floor((bounds.maxX - origin.x) / tile); ++x)
            f.tiles.push_back({origin.x + x * tile, origin.y + z * tile, origin.x + (x + 1) * tile,
                               origin.y + (z + 1) * tile});
    freshFootprints_.push_back(std::move(f));
    grid_.Block(center, half, yaw, round);
}
NavObstacleId NavWorld::AddBoxObstacle(Vector3 center, Vector3 halfExtents, float yawDegrees) {
    const NavObstacleId id = mesh_.AddBoxObstacle(center, halfExtents, yawDegrees);
    const float r = mesh_.IsBuilt() ? mesh_.Settings().agentRadius : 0;
    BlockFootprint(id, {center.x, center.z}, {halfExtents.x + r, halfExtents.z + r}, yawDegrees * kDeg2Rad,
                   false);
    return id;
}
NavObstacleId NavWorld::AddCylinderObstacle(Vector3 base, float radius, float height) {
    const NavObstacleId id = mesh_.AddCylinderObstacle(base, radius, height);
    const float r = mesh_.IsBuilt() ? mesh_.Settings().agentRadius : 0;
    BlockFootprint(id, {base.x, base.z}, {radius + r, radius + r}, 0, true);
    return id;
}
bool NavWorld::RemoveObstacle(NavObstacleId id) {
    for (Footprint& f : freshFootprints_)
        if (f.id == id) f.removed = true;
    return mesh_.RemoveObstacle(id);
}
void NavWorld::ReadGridBand() {
    const NavArea band = gridBands_.front();
    gridBands_.erase(gridBands_.begin());
    grid_.Rasterize(*mesh_.DetourMesh(), band,
                    [this](float x, float z, float h) { return SurfaceHeight(x, z, h); });
    // Closed again while a tile under it is not yet carved for it: the band may have read cells from it.
    for (Footprint& f : freshFootprints_) {
        if (f.removed || f.tiles.empty() || f.bounds.minX > band.maxX || f.bounds.maxX < band.minX ||
            f.bounds.minZ > band.maxZ || f.bounds.maxZ < band.minZ)
            continue;
        grid_.Block(f.center, f.half, f.yaw, f.round);
        f.reblocked = true;
    }
    // The shared maps are made again once the grid has caught up with the mesh.
    if (gridBands_.empty())
        for (Field& f : fields_)
            f.sinceRefresh = crowd_.fieldRefreshInterval;
}

bool NavWorld::PathCrosses(const NavAgentSlot& a, const std::vector<NavArea>& areas) {
    // Whether the segment from p to q meets the rectangle, by clipping the segment's parameter range.
    auto meets = [](Vector3 p, Vector3 q, const NavArea& r) {
        float t0 = 0, t1 = 1;
        const float d[2] = {q.x - p.x, q.z - p.z}, from[2] = {p.x, p.z};
        const float lo[2] = {r.minX, r.minZ}, hi[2] = {r.maxX, r.maxZ};
        for (int axis = 0; axis < 2; ++axis) {
            if (std::fabs(d[axis]) < 1e-9f) {
                if (from[axis] < lo[axis] || from[axis] > hi[axis]) return false;
                continue;
            }
            float ta = (lo[axis] - from[axis]) / d[axis], tb = (hi[axis] - from[axis]) / d[axis];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) return false;
        }
        return true;
    };
    Vector3 from = a.position;
    for (size_t k = static_cast<size_t>(std::max(a.corner, 0)); k < a.corners.size(); ++k) {
        for (const NavArea& area : areas)
            if (meets(from, a.corners[k], area)) return true;
        from = a.corners[k];
    }
    return false;
}

void NavWorld::SyncMovedTransforms() {
    for (NavAgentSlot& a : agents_) {
        const uint64_t version = a.transform->Version();
        if (version == a.writtenVersion) continue;
        a.writtenVersion = version;
        a.yaw = YawOf(a.transform->forward());
        const Vector3 p = a.transform->position();
        if ((p - a.position).SqrMagnitude() < 1e-8f) continue;
        // Moved by someone else: start again from where it was put.
        if (Place(a, p)) {
            if (a.mode == NavAgentMode::Path) a.pending = true;
        } else {
            ResetPath(a);
            a.onMesh = false;
            a.position = p;
        }
    }
}

void NavWorld::AssignPending(bool withPaths) {
    struct Candidate {
        Vector2 point;
        int first, count;
    };
    std::vector<Candidate> candidates;
    std::vector<int> next(agents_.size(), -1);
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavAgentSlot& a = agents_[i];
        // Agents already on their own paths are counted too, now and then, so that a horde that
        // gathered one by one ends up sharing a map.
        const bool asking = a.pending || (withPaths && a.mode == NavAgentMode::Path);
        if (!asking || a.mode == NavAgentMode::Field) continue;
        bool joined = false;
        for (size_t f = 0; f < fields_.size() && !joined; ++f) {
            Field& field = fields_[f];
            if (!field.active || Distance2D(a.destination, field.wanted) > crowd_.shareRadius) continue;
            a.field = static_cast<int>(f);
            a.mode = NavAgentMode::Field;
            a.pending = !field.map.Ready();
            a.corners.clear();
            field.members++;
            field.wanted = a.destination.XZ();
            joined = true;
        }
        if (joined) continue;
        auto c = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& k) {
            return Distance2D(a.destination, k.point) <= crowd_.shareRadius;
        });
        if (c != candidates.end()) {
            next[i] = c->first;
            c->first = static_cast<int>(i);
            c->count++;
        } else if (static_cast<int>(candidates.size()) < kMaxCandidates) {
            candidates.push_back({a.destination.XZ(), static_cast<int>(i), 1});
        }
    }
    for (const Candidate& c : candidates) {
        if (c.count < crowd_.minAgentsForField) continue;
        // A map its whole horde has just left (their target jumped, say round a building) is turned
        // toward the new point: they follow the old map until the new one is done.
        size_t slot = 0;
        while (slot < fields_.size() && !(fields_[slot].active && fields_[slot].members == 0))
            ++slot;
        if (slot < fields_.size()) {
            Field& field = fields_[slot];
            field.idleTime = 0;
            field.wanted = c.point;
            field.sinceRefresh = crowd_.fieldRefreshInterval;
        } else {
            slot = 0;
            while (slot < fields_.size() && fields_[slot].active)
                ++slot;
            if (slot >= static_cast<size_t>(crowd_.maxFields)) break;
            if (slot == fields_.size()) fields_.emplace_back();
            Field& field = fields_[slot];
            // A slot left by an earlier horde still holds its map toward another target.
            field.map.Forget();
            field.active = true;
            field.members = 0;
            field.idleTime = 0;
            field.sinceRefresh = 0;
            field.wanted = c.point;
        }
        Field& field = fields_[slot];
        for (int i = c.first; i >= 0; i = next[static_cast<size_t>(i)]) {
            NavAgentSlot& a = agents_[static_cast<size_t>(i)];
            a.field = static_cast<int>(slot);
            a.mode = NavAgentMode::Field;
            a.pending = !field.map.Ready();
            a.corners.clear();
            field.members++;
        }
        // Computed from this frame on, with a larger share of the frame than a refresh gets.
        if (!field.map.Ready()) BeginMap(field, static_cast<int>(slot), 0);
    }
}

int NavWorld::CellFor(Vector3 p) const {
    const int cell = grid_.CellOf(p.x, p.z);
    return grid_.Walkable(cell) ? cell : grid_.NearestWalkable(p.x, p.z, 3);
}

int NavWorld::BeginMap(Field& field, int index, int budget) {
    std::vector<int> cells;
    cells.reserve(static_cast<size_t>(field.members));
    for (const NavAgentSlot& a : agents_)
        if (a.field == index) cells.push_back(CellFor(a.position));
    field.sinceRefresh = 0;
    field.stale = false;
    field.map.Begin(grid_, field.wanted, cells, kMapMargin);
    field.swept = 0;
    return Sweep(field, budget);
}

int NavWorld::Sweep(Field& field, int budget) {
    const int ran = field.map.Advance(grid_, budget);
    field.swept += ran;
    if (!field.map.Computing()) field.lastSweep = field.swept;
    return ran;
}

// The maps share one budget of cell expansions per frame, however many are being computed: first the
// maps whose agents wait for them (with a larger share), then the maps being refreshed, then the
// refreshes that fall due, each round starting from the next map so that none waits for the others.
void NavWorld::RefreshFields(float dt) {
    const size_t n = fields_.size();
    if (n == 0) return;
    for (Field& f : fields_) {
        if (!f.active) continue;
        if (f.members <= 0) {
            f.idleTime += dt;
            if (f.idleTime > kFieldIdleLifetime) f.active = false;
            continue;
        }
        f.idleTime = 0;
        f.sinceRefresh += dt;
    }
    const size_t first = fieldCursor_++ % n;
    int budget = crowd_.fieldBudget * kFirstMapShare;
    for (size_t k = 0; k < n && budget > 0; ++k) {
        Field& f = fields_[(first + k) % n];
        if (f.active && f.members > 0 && f.map.Computing() && !f.map.Ready())
            budget -= Sweep(f, budget);
    }
    budget = std::min(budget, crowd_.fieldBudget);
    // Maps the old ones serve meanwhile draw on smaller shares, so that neither a building placed
    // mid-wave nor a target that moved (a driver stepping out of a vehicle beside the horde, say)
    // loads the frames after it: those made again only because the grid changed under them take at
    // most fieldRemakeBudget between them (fieldRemakeBudgetWhileCarving on a frame that already pays
    // for a building's tiles), those toward a target that moved fieldMoveBudget between them, except
    // that a large one takes what finishes it within fieldMoveFrames (judged by the map before it).
    using Making = Field::Making;
    int remakeBudget =
        std::min(budget, carvingFrame_ ? crowd_.fieldRemakeBudgetWhileCarving : crowd_.fieldRemakeBudget);
    int moveBudget = std::min(budget, crowd_.fieldMoveBudget);
    auto share = [&](const Field& f, Making making) {
        if (making == Making::Remade) return std::min(budget, remakeBudget);
        if (making == Making::Waited) return budget;
        const int spread = f.lastSweep / std::max(crowd_.fieldMoveFrames, 1) + 1;
        return std::min(budget, std::max(moveBudget, spread));
    };
    auto spend = [&](Making making, int ran) {
        budget -= ran;
        if (making == Making::Remade) remakeBudget -= ran;
        if (making == Making::Moved) moveBudget = std::max(moveBudget - ran, 0);
    };
    for (size_t k = 0; k < n && budget > 0; ++k) {
        Field& f = fields_[(first + k) % n];
        if (!f.active || f.members <= 0 || !f.map.Computing() || !f.map.Ready()) continue;
        const int allowed = share(f, f.making);
        if (allowed > 0) spend(f.making, Sweep(f, allowed));
    }
    for (size_t k = 0; k < n && budget > 0; ++k) {
        const size_t index = (first + k) % n;
        Field& f = fields_[index];
        if (!f.active || f.members <= 0 || f.sinceRefresh < crowd_.fieldRefreshInterval) continue;
        const bool moved = Vector2::Distance(f.map.Target(), f.wanted) > grid_.CellSize() * 0.5f;
        // A slow map gives way at once to one its members wait for; a slow remake also to one toward a
        // new target.
        const bool givesWay = (f.making == Making::Remade && (moved || f.stale)) ||
                              (f.making == Making::Moved && f.stale);
        if (f.map.Computing() && !givesWay) continue;
        if (!moved && !f.stale && f.map.GridRevision() == grid_.Revision()) continue;
        const Making making = !f.map.Ready() || f.stale ? Making::Waited
                              : moved                   ? Making::Moved
                                                        : Making::Remade;
        const int allowed = share(f, making);
        if (making != Making::Waited && allowed <= 0) continue;
        f.making = making;
        spend(making, BeginMap(f, static_cast<int>(index), allowed));
    }
}

void NavWorld::PlanPaths() {
    if (agents_.empty()) return;
    int planned = 0;
    NavPath path;
    const size_t n = agents_.size();
    for (size_t k = 0; k < n && planned < crowd_.maxPathsPerStep; ++k) {
        NavAgentSlot& a = agents_[(pathCursor_ + k) % n];
        if (!a.pending || a.mode == NavAgentMode::Field || !a.onMesh) continue;
        ++planned;
        a.pending = false;
        a.polyRef = 0;
        if (mesh_.CalculatePath(a.position, a.destination, path)) {
            a.mode = NavAgentMode::Path;
            a.status = path.status;
            a.corners = std::move(path.corners);
            a.corner = a.corners.size() > 1 ? 1 : 0;
            a.remaining = kInfinity;
        } else {
            a.mode = NavAgentMode::Idle;
            a.status = NavPathStatus::Invalid;
            a.corners.clear();
            a.remaining = 0;
        }
        pathCursor_ = (pathCursor_ + k + 1) % n;
    }
}

NavWorld::Body NavWorld::BodyOf(const NavAgentSlot& a) {
    return {a.velocity.x, a.velocity.z, a.remaining, a.destination.x, a.destination.z, a.mode, a.settled};
}

void NavWorld::BuildHash() {
    maxRadius_ = 0.1f;
    for (const NavAgentSlot& a : agents_)
        maxRadius_ = std::max(maxRadius_, a.params.radius);
    // Wide enough that every body near enough to matter lies in the 3 × 3 cells round an agent.
    hashCell_ = std::max(1.0f, 2.0f * maxRadius_ * kReachSettled);
    const float inv = 1.0f / hashCell_;
    hashPoints_.resize(agents_.size());
    for (size_t i = 0; i < agents_.size(); ++i) {
        const NavAgentSlot& a = agents_[i];
        hashPoints_[i] = {a.position.x,
                          a.position.y,
                          a.position.z,
                          a.params.radius,
                          HashCell(FloorToInt(a.position.x * inv), FloorToInt(a.position.z * inv)),
                          a.onMesh,
                          false};
    }
    bodies_.resize(agents_.size());
    for (size_t i = 0; i < agents_.size(); ++i)
        bodies_[i] = BodyOf(agents_[i]);
    if (byBuckets_) bucketWorkPerStep_ = std::exchange(bucketWork_, 0);
    if (agents_.size() < kListsFrom) {
        // So few that a bucket search costs next to nothing.
        byBuckets_ = true;
        bucketSteps_ = 0;
    } else if (ListsHold()) {
        ++listSteps_;
    } else if (byBuckets_ ? --bucketSteps_ > 0
                          : !listsStale_ &&
                                (bucketWorkPerStep_ < 0 ? listSteps_ < kStepsWorthLists
                                                        : listWork_ >= bucketWorkPerStep_ * listSteps_)) {
        // The lists made last cost more than a bucket search each step would have: that for a while.
        byBuckets_ = true;
        if (bucketSteps_ <= 0) bucketSteps_ = kBucketSteps;
    } else {
        byBuckets_ = false;
        bucketSteps_ = 0;
        listSteps_ = 1;
        listWork_ = 0;
        MakeLists();
    }
    if (byBuckets_) {
        FillBuckets();
        return;
    }
    // An agent that stands nowhere (not a finite point) is in no list: every agent looks at it.
    strays_.clear();
    for (size_t i = 0; i < agents_.size(); ++i) {
        HashPoint& p = hashPoints_[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
            p.strayed = true;
            strays_.push_back(static_cast<uint32_t>(i));
        }
    }
}

bool NavWorld::ListsHold() const {
    if (byBuckets_ || listsStale_ || listedAt_.size() != agents_.size()) return false;
    for (size_t i = 0; i < agents_.size(); ++i) {
        const HashPoint& p = hashPoints_[i];
        const Vector2 at = listedAt_[i];
        if (p.radius != listedRadius_[i]) return false;
        if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
            if (std::isfinite(at.x) && std::isfinite(at.y)) return false;
            continue;
        }
        const float dx = p.x - at.x, dz = p.z - at.y;
        if (!(dx * dx + dz * dz <= kSkin * kSkin * 0.25f)) return false;
    }
    return true;
}

void NavWorld::MakeLists() {
    const size_t n = agents_.size();
    listsStale_ = false;
    listedAt_.resize(n);
    listedRadius_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        listedAt_[i] = {hashPoints_[i].x, hashPoints_[i].z};
        listedRadius_[i] = hashPoints_[i].radius;
    }
    // The agents by grid cell, each cell's in ascending order; only the cells used last time are
    // cleared.
    if (gridCells_.empty()) gridCells_.assign(kGridSide * kGridSide, {});
    for (uint32_t c : gridUsed_)
        gridCells_[c] = {};
    gridUsed_.clear();
    gridCellOf_.assign(n, UINT32_MAX);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 at = listedAt_[i];
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
        const uint32_t c = GridSlot(GridCoord(at.x), GridCoord(at.y));
        gridCellOf_[i] = c;
        GridCell& cell = gridCells_[c];
        if (cell.end++ == 0) gridUsed_.push_back(c);
        cell.maxRadius = std::max(cell.maxRadius, listedRadius_[i]);
    }
    int32_t offset = 0;
    for (uint32_t c : gridUsed_) {
        GridCell& cell = gridCells_[c];
        const int32_t count = cell.end;
        cell.begin = cell.end = offset;
        offset += count;
    }
    gridAgents_.resize(static_cast<size_t>(offset));
    for (size_t i = 0; i < n; ++i)
        if (gridCellOf_[i] != UINT32_MAX)
            gridAgents_[static_cast<size_t>(gridCells_[gridCellOf_[i]].end++)] = static_cast<uint32_t>(i);

    listBegin_.resize(n + 1);
    listed_.clear();
    for (size_t i = 0; i < n; ++i) {
        listBegin_[i] = static_cast<uint32_t>(listed_.size());
        if (gridCellOf_[i] == UINT32_MAX) continue;
        const float ax = listedAt_[i].x, az = listedAt_[i].y, radius = listedRadius_[i];
        auto consider = [&](uint32_t j) {
            ++listWork_;
            if (j == i) return;
            const float ox = ax - listedAt_[j].x, oz = az - listedAt_[j].y;
            const float within = (radius + listedRadius_[j]) * kReachSettled + kSkin + kGridSlack;
            if (ox * ox + oz * oz < within * within) listed_.push_back(j);
        };
        const float bound = (radius + maxRadius_) * kReachSettled + kSkin + kGridSlack;
        const int x0 = GridCoord(ax - bound), x1 = GridCoord(ax + bound);
        const int z0 = GridCoord(az - bound), z1 = GridCoord(az + bound);
        if (int64_t{x1} - x0 >= kGridSide || int64_t{z1} - z0 >= kGridSide || !(bound < kInfinity)) {
            for (uint32_t j : gridAgents_)
                consider(j); // wider than the grid: every agent
            continue;
        }
        for (int z = z0; z <= z1; ++z) {
            const float gapZ = std::max(
                std::max(static_cast<float>(z) * kGridCell - az, az - static_cast<float>(z + 1) * kGridCell),
                0.0f);
            for (int x = x0; x <= x1; ++x) {
                const GridCell& cell = gridCells_[GridSlot(x, z)];
                if (cell.begin == cell.end) continue;
                const float gapX = std::max(std::max(static_cast<float>(x) * kGridCell - ax,
                                                     ax - static_cast<float>(x + 1) * kGridCell),
                                            0.0f);
                const float cellBound = (radius + cell.maxRadius) * kReachSettled + kSkin + kGridSlack;
                if (gapX * gapX + gapZ * gapZ >= cellBound * cellBound) continue;
                for (int32_t k = cell.begin; k < cell.end; ++k)
                    consider(gridAgents_[static_cast<size_t>(k)]);
            }
        }
    }
    listBegin_[n] = static_cast<uint32_t>(listed_.size());
}

// One body near agent `index`: takes out of its velocity what would drive it into the body, and adds
// to `push` what moves it out of an overlap.
[[gnu::always_inline]] inline void NavWorld::Separate(const NavAgentSlot& a, int index, int j, Vector3 at,
                                                      float radius, const Body& o, Vector3& velocity,
                                                      Vector3& push, bool& besideSettled) {
    const float ox = a.position.x - at.x, oz = a.position.z - at.z;
    const float minD = a.params.radius + radius;
    const float d2 = ox * ox + oz * oz;
    const float d = std::sqrt(d2);
    float nx, nz;
    if (d > 1e-4f) {
        nx = ox / d;
        nz = oz / d;
    } else {
        // Two agents on the same spot part along a direction fixed by their order.
        const float angle = static_cast<float>(std::min(index, j) * 2654435761u % 6283u) * 0.001f;
        const float sign = index < j ? 1.0f : -1.0f;
        nx = std::cos(angle) * sign;
        nz = std::sin(angle) * sign;
    }
    if (o.settled && o.remaining < a.remaining && o.mode == a.mode &&
        Distance2D(o.destinationX, o.destinationZ, a.destination.x, a.destination.z) < 1.0f)
        besideSettled = true;
    if (d >= minD * 1.1f) return;
    // Closing on the other body, counting how fast it moves away: followers keep pace with a leader
    // instead of stalling behind it.
    const float into = (velocity.x - o.vx) * nx + (velocity.z - o.vz) * nz;
    if (into < 0) {
        velocity.x -= nx * into;
        velocity.z -= nz * into;
    }
    if (d >= minD) return;
    const float overlap = (minD - d) * 0.5f;
    push.x += nx * overlap;
    push.z += nz * overlap;
}

// Pushes the agent out of the bodies it overlaps, and takes out of its velocity what would drive it
// into the bodies it touches, so that a crowd pressing toward one point spreads instead of packing.
//
// The bodies that matter are those within their reach of the agent whose coarse hash bucket is one of
// those round it; they are handled bucket after bucket in the order the buckets are met, and in the
// order of the agents within a bucket.
Vector3 NavWorld::Separation(int index, Vector3& velocity, bool& besideSettled) {
    if (recomputeEachStep) return SeparationByBuckets(index, velocity, besideSettled);
    if (byBuckets_) return SeparationInBuckets(index, velocity, besideSettled);
    const NavAgentSlot& a = agents_[static_cast<size_t>(index)];
    if (!a.onMesh) return {};
    const float ax = a.position.x, ay = a.position.y, az = a.position.z, radius = a.params.radius;
    // The coarse buckets round the agent in the order met; a bucket met twice is handled the first time.
    const float inv = 1.0f / hashCell_;
    const int cx = FloorToInt(ax * inv);
    const int cz = FloorToInt(az * inv);
    const int reach = CeilToInt((radius + maxRadius_) * kReachSettled * inv);
    uint32_t buckets[25];
    int nbuckets = 0;
    if (reach == 1) {
        // Bodies of one size: the nine cells, unrolled.
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                buckets[nbuckets++] = HashCell(cx + dx, cz + dz);
    } else {
        for (int dz = -reach; dz <= reach && nbuckets < 25; ++dz)
            for (int dx = -reach; dx <= reach && nbuckets < 25; ++dx)
                buckets[nbuckets++] = HashCell(cx + dx, cz + dz);
    }
    nearby_.clear();
    auto consider = [&](uint32_t j) {
        const HashPoint& p = hashPoints_[j];
        if (static_cast<int>(j) == index || !p.onMesh) return;
        const float ox = ax - p.x, oz = az - p.z;
        const float reachSettled = (radius + p.radius) * kReachSettled;
        if (ox * ox + oz * oz >= reachSettled * reachSettled || std::fabs(ay - p.y) > kSeparationHeight)
            return;
        const uint32_t* b = std::find(buckets, buckets + nbuckets, p.bucket);
        if (b == buckets + nbuckets) return;
        nearby_.push_back(static_cast<uint64_t>(b - buckets) << 32 | j);
    };
    if (hashPoints_[static_cast<size_t>(index)].strayed) {
        for (uint32_t j = 0; j < hashPoints_.size(); ++j)
            consider(j); // an agent that stands nowhere: every agent
    } else {
        const uint32_t* end = listed_.data() + listBegin_[static_cast<size_t>(index) + 1];
        listWork_ += end - (listed_.data() + listBegin_[static_cast<size_t>(index)]) +
                     static_cast<int64_t>(strays_.size());
        for (const uint32_t* j = listed_.data() + listBegin_[static_cast<size_t>(index)]; j != end; ++j)
            if (!hashPoints_[*j].strayed) consider(*j);
        for (uint32_t j : strays_)
            consider(j);
    }
    // Few: sorted in place.
    for (size_t k = 1; k < nearby_.size(); ++k) {
        const uint64_t key = nearby_[k];
        size_t at = k;
        for (; at > 0 && nearby_[at - 1] > key; --at)
            nearby_[at] = nearby_[at - 1];
        nearby_[at] = key;
    }
    Vector3 push;
    for (uint64_t key : nearby_) {
        const uint32_t j = static_cast<uint32_t>(key);
        const HashPoint& p = hashPoints_[j];
        Separate(a, index, static_cast<int>(j), {p.x, p.y, p.z}, p.radius, bodies_[j], velocity, push,
                 besideSettled);
    }
    return Vector3::ClampMagnitude(push, radius);
}

void NavWorld::FillBuckets() {
    if (bucketRanges_.empty()) bucketRanges_.assign(kHashSize, {});
    for (uint32_t b : bucketsUsed_)
        bucketRanges_[b] = {};
    bucketsUsed_.clear();
    // Count each bucket's agents (in `end` for now), then lay the used buckets out one after another.
    bucketOf_.resize(agents_.size());
    for (size_t i = 0; i < agents_.size(); ++i) {
        const uint32_t b = hashPoints_[i].bucket;
        bucketOf_[i] = b;
        if (bucketRanges_[b].end++ == 0) bucketsUsed_.push_back(b);
    }
    int32_t offset = 0;
    for (uint32_t b : bucketsUsed_) {
        const int32_t count = bucketRanges_[b].end;
        bucketRanges_[b] = {offset, offset};
        offset += count;
    }
    bucketAgents_.resize(agents_.size());
    for (size_t i = 0; i < agents_.size(); ++i)
        bucketAgents_[static_cast<size_t>(bucketRanges_[bucketOf_[i]].end++)] = static_cast<uint32_t>(i);
}

Vector3 NavWorld::SeparationInBuckets(int index, Vector3& velocity, bool& besideSettled) const {
    const NavAgentSlot& a = agents_[static_cast<size_t>(index)];
    if (!a.onMesh) return {};
    const float ax = a.position.x, ay = a.position.y, az = a.position.z, radius = a.params.radius;
    const float inv = 1.0f / hashCell_;
    const int cx = FloorToInt(ax * inv);
    const int cz = FloorToInt(az * inv);
    const int reach = CeilToInt((radius + maxRadius_) * kReachSettled * inv);
    uint32_t seen[25];
    int nseen = 0;
    Vector3 push;
    for (int dz = -reach; dz <= reach; ++dz) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const uint32_t b = HashCell(cx + dx, cz + dz);
            if (std::find(seen, seen + nseen, b) != seen + nseen) continue;
            if (nseen < 25) seen[nseen++] = b;
            const BucketRange range = bucketRanges_[b];
            bucketWork_ += range.end - range.begin;
            for (int32_t k = range.begin; k < range.end; ++k) {
                const uint32_t j = bucketAgents_[static_cast<size_t>(k)];
                const HashPoint& p = hashPoints_[j];
                if (static_cast<int>(j) == index || !p.onMesh) continue;
                const float ox = ax - p.x, oz = az - p.z;
                const float reachSettled = (radius + p.radius) * kReachSettled;
                if (ox * ox + oz * oz >= reachSettled * reachSettled ||
                    std::fabs(ay - p.y) > kSeparationHeight)
                    continue;
                Separate(a, index, static_cast<int>(j), {p.x, p.y, p.z}, p.radius, bodies_[j], velocity, push,
                         besideSettled);
            }
        }
    }
    return Vector3::ClampMagnitude(push, radius);
}

Vector3 NavWorld::SeparationByBuckets(int index, Vector3& velocity, bool& besideSettled) const {
    const NavAgentSlot& a = agents_[static_cast<size_t>(index)];
    if (!a.onMesh) return {};
    const float inv = 1.0f / hashCell_;
    const int cx = static_cast<int>(std::floor(a.position.x * inv));
    const int cz = static_cast<int>(std::floor(a.position.z * inv));
    const int reach = static_cast<int>(std::ceil((a.params.radius + maxRadius_) * kReachSettled * inv));
    uint32_t seen[25];
    int nseen = 0;
    Vector3 push;
    for (int dz = -reach; dz <= reach; ++dz) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const uint32_t b = HashCell(cx + dx, cz + dz);
            if (std::find(seen, seen + nseen, b) != seen + nseen) continue;
            if (nseen < 25) seen[nseen++] = b;
            // Each agent as it stands now, in the bucket it stood in at the start of the step.
            for (size_t j = 0; j < agents_.size(); ++j) {
                const NavAgentSlot& o = agents_[j];
                if (hashPoints_[j].bucket != b || static_cast<int>(j) == index || !o.onMesh) continue;
                const float ox = a.position.x - o.position.x, oz = a.position.z - o.position.z;
                const float reachSettled = (a.params.radius + o.params.radius) * kReachSettled;
                if (ox * ox + oz * oz >= reachSettled * reachSettled ||
                    std::fabs(a.position.y - o.position.y) > kSeparationHeight)
                    continue;
                Separate(a, index, static_cast<int>(j), o.position, o.params.radius, BodyOf(o), velocity,
                         push, besideSettled);
            }
        }
    }
    return Vector3::ClampMagnitude(push, a.params.radius);
}

Vector3 NavWorld::SteerField(NavAgentSlot& a) {
    Field& field = fields_[static_cast<size_t>(a.field)];
    const FlowField& map = field.map;
    if (!map.Ready()) {
        a.pending = true;
        return {};
    }
    a.pending = false;
    NavAgentSlot::MapRead& read = a.mapRead;
    const int standing = grid_.CellOf(a.position.x, a.position.z);
    if (recomputeEachStep || standing < 0 || standing != read.cell || map.Serial() != read.map ||
        grid_.Revision() != read.grid) {
        int cell = standing;
        if (!grid_.Walkable(cell) || map.Distance(cell) == FlowField::kUnreached)
            cell = grid_.NearestWalkable(a.position.x, a.position.z, 3);
        if (cell < 0) {
            a.status = NavPathStatus::Invalid;
            a.remaining = 0;
            return {};
        }
        if (map.Distance(cell) == FlowField::kUnreached) {
            // Beyond the map made before it joined: its way is worked out with the next one.
            field.stale = true;
            a.pending = true;
            return {};
        }
        read.distance = map.Distance(cell);
        read.shortfall = map.Shortfall(cell);
        int ahead = cell;
        for (int k = 0; k < kLookAhead; ++k) {
            const int32_t n = map.Next(ahead);
            if (n < 0) break;
            ahead = n;
        }
        read.ahead = ahead;
        // The cell nearest the agent's point stands in for an unwalkable one, so only the agent's own
        // cell is kept.
        const bool own = cell == standing;
        read.cell = own ? standing : -1;
        read.map = map.Serial();
        read.grid = grid_.Revision();
    }
    const int32_t shortfall = read.shortfall;
    const bool complete = shortfall == 0;
    a.status = complete ? NavPathStatus::Complete : NavPathStatus::Partial;
    const float pathLeft = static_cast<float>(read.distance - shortfall) * FlowField::UnitLength(grid_);
    Vector2 aim;
    if (complete && pathLeft <= kNearRange) {
        aim = a.destination.XZ();
        a.remaining = Distance2D(a.position, a.destination);
    } else {
        aim = grid_.Center(read.ahead);
        a.remaining = pathLeft;
    }
    const Vector2 to{aim.x - a.position.x, aim.y - a.position.z};
    return Vector3{to.x, 0, to.y}.Normalized();
}

Vector3 NavWorld::SteerPath(NavAgentSlot& a) {
    if (a.corners.empty()) return {};
    const int last = static_cast<int>(a.corners.size()) - 1;
    while (a.corner < last &&
           Distance2D(a.position, a.corners[static_cast<size_t>(a.corner)]) <= kCornerReach)
        ++a.corner;
    const Vector3 aim = a.corners[static_cast<size_t>(a.corner)];
    float left = Distance2D(a.position, aim);
    for (int k = a.corner; k < last; ++k)
        left += Vector3::Distance(a.corners[static_cast<size_t>(k)], a.corners[static_cast<size_t>(k + 1)]);
    a.remaining = left;
    return Vector3{aim.x - a.position.x, 0, aim.z - a.position.z}.Normalized();
}

void NavWorld::ConstrainOnGrid(NavAgentSlot& a, Vector3 wanted) {
    const int from = grid_.CellOf(a.position.x, a.position.z);
    const bool fromWalkable = grid_.Walkable(from);
    auto allowed = [&](Vector3 p) {
        const int c = grid_.CellOf(p.x, p.z);
        if (c < 0) return false;
        if (c == from) return true;
        if (!grid_.Walkable(c)) return false;
        return !fromWalkable || grid_.CanStep(from, c);
    };
    Vector3 p = a.position;
    if (allowed(wanted))
        p = wanted;
    else if (allowed({wanted.x, p.y, p.z}))
        p.x = wanted.x;
    else if (allowed({p.x, p.y, wanted.z}))
        p.z = wanted.z;
    const int cell = grid_.CellOf(p.x, p.z);
    if (grid_.Walkable(cell)) p.y = grid_.HeightAt(p.x, p.z, cell);
    a.position = p;
    a.polyRef = 0;
}

void NavWorld::ConstrainOnMesh(NavAgentSlot& a, Vector3 wanted) {
    const dtNavMeshQuery& query = *mesh_.DetourQuery();
    dtPolyRef ref = static_cast<dtPolyRef>(a.polyRef);
    if (!ref || !mesh_.DetourMesh()->isValidPolyRef(ref)) {
        const float ext[3] = {crowd_.warpDistance, crowd_.warpDistance, crowd_.warpDistance};
        float nearest[3];
        ref = static_cast<dtPolyRef>(mesh_.NearestPoly(&a.position.x, ext, nearest));
        if (!ref) return;
        a.position = {nearest[0], nearest[1], nearest[2]};
    }
    float result[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    if (dtStatusFailed(query.moveAlongSurface(ref, &a.position.x, &wanted.x, &Filter(), result, visited,
                                              &nvisited, 16)) ||
        nvisited == 0)
        return;
    ref = visited[nvisited - 1];
    float h = result[1];
    query.getPolyHeight(ref, result, &h);
    a.position = {result[0], h, result[2]};
    a.position.y = StandingHeight(a.position);
    a.polyRef = ref;
}

void NavWorld::WriteTransform(NavAgentSlot& a, bool moved, float dt) {
    Transform& t = *a.transform;
    const float planar = navmath::PlanarLength(a.velocity.x, a.velocity.z);
    if (a.params.updateRotation && planar > 0.1f && dt > 0) {
        const float target = YawOf(a.velocity);
        a.yaw += std::clamp(Mathf::DeltaAngle(a.yaw, target), -a.params.angularSpeed * dt,
                            a.params.angularSpeed * dt);
        t.SetPositionAndRotation(a.position, Quaternion::AngleAxis(a.yaw, Vector3::Up()));
    } else if (moved) {
        t.SetPosition(a.position);
    }
    a.writtenVersion = t.Version();
}

void NavWorld::Move(float dt) {
    const float maxStride = grid_.CellSize();
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavAgentSlot& a = agents_[i];
        if (!a.onMesh) continue;
        MoveAgent(i, dt, maxStride);
        // Those after it see where it went, as they would reading it.
        HashPoint& p = hashPoints_[i];
        if (!byBuckets_ && !p.strayed) {
            const float mx = a.position.x - listedAt_[i].x, mz = a.position.z - listedAt_[i].y;
            if (!(mx * mx + mz * mz <= kSkin * kSkin * 0.25f)) {
                p.strayed = true;
                strays_.push_back(static_cast<uint32_t>(i));
            }
        }
        p.x = a.position.x, p.y = a.position.y, p.z = a.position.z;
        p.onMesh = a.onMesh;
        bodies_[i] = BodyOf(a);
    }
}

void NavWorld::MoveAgent(size_t i, float dt, float maxStride) {
    NavAgentSlot& a = agents_[i];
    Vector3 dir;
    if (a.mode == NavAgentMode::Field)
        dir = SteerField(a);
    else if (a.mode == NavAgentMode::Path)
        dir = SteerPath(a);
    const float wantedSpeed = (a.stopped || a.settled || a.mode == NavAgentMode::Idle)
                                  ? 0
                                  : ArrivalSpeed(a.params, a.remaining, dt);
    const Vector3 desired = dir * wantedSpeed;
    Vector3 change = desired - a.velocity;
    change.y = 0;
    a.velocity += Vector3::ClampMagnitude(change, a.params.acceleration * dt);
    a.velocity.y = 0;
    bool besideSettled = false;
    const Vector3 push = Separation(static_cast<int>(i), a.velocity, besideSettled);
    a.velocity = Vector3::ClampMagnitude(a.velocity, a.params.speed);
    // Once arrived, an agent stays put until it is a body's width off, so that the crowd
    // jostling it does not set the whole crowd pressing on again.
    const float arrivedWithin = a.params.stoppingDistance + (a.settled ? 2 * a.params.radius : kArrived);
    a.settled = a.mode != NavAgentMode::Idle && !a.pending && (a.remaining <= arrivedWithin || besideSettled);
    Vector3 step = Vector3::ClampMagnitude(a.velocity * dt + push, maxStride);
    if (step.SqrMagnitude() < 1e-12f) return;
    if (a.mode == NavAgentMode::Path)
        ConstrainOnMesh(a, a.position + step);
    else
        ConstrainOnGrid(a, a.position + step);
    WriteTransform(a, true, dt);
}

void NavWorld::Simulate(float dt) {
    if (!IsBuilt()) return;
    ApplyObstacleChanges(false);
    SyncMovedTransforms();
    demandTimer_ += dt;
    const bool withPaths = demandTimer_ >= crowd_.fieldRefreshInterval;
    if (withPaths) demandTimer_ = 0;
    AssignPending(withPaths);
    RefreshFields(dt);
    PlanPaths();
    if (dt <= 0) return;
    BuildHash();
    Move(dt);
}

} // namespace engine
