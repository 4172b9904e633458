#include "engine/nav/NavMesh.h"

#include "engine/core/Log.h"
#include "engine/nav/NavBake.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace engine {
namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kLayersPerTile = 4;
// Threads that build the tiles of a level at once.
constexpr int kBuildThreads = 4;
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
// How far from the agent's feet a path may start, and how far from its goal it may end.
constexpr float kStartExtents[3] = {2.0f, 4.0f, 2.0f};
constexpr float kEndExtents[3] = {10.0f, 5.0f, 10.0f};
// What the tile layers and the mesh tiles are made of and how: raise it whenever the build below
// changes what it makes for the same input, so that tiles baked by older code are built again rather
// than read back.
constexpr uint32_t kLayerBuildVersion = 1;
// Run-time obstacles reach this far below their base, so that a building standing on a slope still
// carves the ground under its low side.
constexpr float kObstacleFooting = 1.0f;

// The tile cache stores its layers as they are: they are small and kept in memory only.
struct PassThroughCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Every walkable polygon gets the one area and the walk flag, so queries "over all areas" see them all.
struct MeshProcess final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
            polyFlags[i] = kWalkFlag;
        }
    }
};

// Triangles of one tile's worth of geometry, wound so that faces looking up are walkable.
struct TriangleSoup {
    std::vector<float> verts;
    std::vector<int> tris;

    int AddVertex(Vector3 v) {
        verts.insert(verts.end(), {v.x, v.y, v.z});
        return static_cast<int>(verts.size() / 3) - 1;
    }
    Vector3 Vertex(int i) const { return {verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]}; }
    // A triangle of a convex solid whose inside contains `inside`: wound to face outward.
    void AddSolidTriangle(int a, int b, int c, Vector3 inside) {
        Vector3 va = Vertex(a), vb = Vertex(b), vc = Vertex(c);
        Vector3 n = Vector3::Cross(vb - va, vc - va);
        Vector3 out = (va + vb + vc) / 3.0f - inside;
        // Recast reads a triangle as facing up when cross(b - a, c - a) points up.
        if (Vector3::Dot(n, out) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    int TriangleCount() const { return static_cast<int>(tris.size() / 3); }
};

struct Bounds2 {
    float minX, minZ, maxX, maxZ;
    bool Overlaps(const Bounds2& o) const {
        return minX <= o.maxX && maxX >= o.minX && minZ <= o.maxZ && maxZ >= o.minZ;
    }
};

void RequirePositive(float value, const char* name) {
    if (!(value > 0) || !std::isfinite(value))
        throw std::invalid_argument(std::string("navigation build: ") + name +
                                    " must be a positive number, got " + std::to_string(value));
}

Vector3 BoxCorner(const NavBox& box, int i) {
    Vector3 local{(i & 1) ? box.halfExtents.x : -box.halfExtents.x,
                  (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                  (i & 4) ? box.halfExtents.z : -box.halfExtents.z};
    return box.center + box.rotation * local;
}

Bounds2 BoxBounds(const NavBox& box) {
    Bounds2 b{kInfinity, kInfinity, -kInfinity, -kInfinity};
    for (int i = 0; i < 8; ++i) {
        Vector3 c = BoxCorner(box, i);
        b = {std::min(b.minX, c.x), std::min(b.minZ, c.z), std::max(b.maxX, c.x), std::max(b.maxZ, c.z)};
    }
    return b;
}

void AddBox(TriangleSoup& soup, const NavBox& box) {
    int v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = soup.AddVertex(BoxCorner(box, i));
    // Faces by corner bits: x = 1, y = 2, z = 4.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        soup.AddSolidTriangle(v[f[0]], v[f[1]], v[f[2]], box.center);
        soup.AddSolidTriangle(v[f[0]], v[f[2]], v[f[3]], box.center);
    }
}

void AddCylinder(TriangleSoup& soup, const NavCylinder& cyl) {
    constexpr int kSides = 16;
    Vector3 inside = cyl.base + Vector3{0, cyl.height * 0.5f, 0};
    int bottomCenter = soup.AddVertex(cyl.base);
    int topCenter = soup.AddVertex(cyl.base + Vector3{0, cyl.height, 0});
    int ring[kSides][2];
    for (int i = 0; i < kSides; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / kSides;
        Vector3 p = cyl.base + Vector3{std::cos(a) * cyl.radius, 0, std::sin(a) * cyl.radius};
        ring[i][0] = soup.AddVertex(p);
        ring[i][1] = soup.AddVertex(p + Vector3{0, cyl.height, 0});
    }
    for (int i = 0; i < kSides; ++i) {
        int j = (i + 1) % kSides;
        soup.AddSolidTriangle(ring[i][0], ring[j][0], ring[j][1], inside);
        soup.AddSolidTriangle(ring[i][0], ring[j][1], ring[i][1], inside);
        soup.AddSolidTriangle(bottomCenter, ring[i][0], ring[j][0], inside);
        soup.AddSolidTriangle(topCenter, ring[i][1], ring[j][1], inside);
    }
}

// A run-time obstacle as the tile layers under it are carved with it.
struct ObstacleShape {
    bool round = false;
    float center[3] = {}; // a cylinder's base centre, or a box's centre
    float half[3] = {};   // a cylinder's radius and height in [0] and [1], or a box's half extents
    float rotAux[2] = {}; // a box's turn, as Detour's box marking reads it
};

struct Obstacle {
    ObstacleShape shape;
    float bmin[3], bmax[3];
    std::vector<dtCompressedTileRef> touched; // the tile layers it carves
};

// One tile layer rebuilt for obstacles: what it is built from, copied when it is handed over so that
// the job depends on nothing else, and what comes of it.
struct LayerRebuild {
    dtCompressedTileRef ref = 0;
    dtTileCacheParams params{};
    dtTileCacheLayerHeader header{};
    std::vector<unsigned char> layer; // the compressed layer, header first, as the tile cache keeps it
    std::vector<ObstacleShape> shapes;
    // The Detour tile data (nullptr when nothing walkable is left), owned until it is swapped in.
    unsigned char* data = nullptr;
    int dataSize = 0;
    bool ok = false;
};

// The objects a layer's building calls; they keep no state, so each thread has its own.
struct LayerBuildContext {
    PassThroughCompressor compressor;
    dtTileCacheAlloc alloc;
    MeshProcess process;
};

struct LayerOutput {
    unsigned char* data = nullptr;
    int dataSize = 0;
    bool ok = false;
};

// A layer with its obstacles marked, made into Detour tile data: what the tile cache does for a tile
// it updates, short of putting the result in the mesh, in steps that the frame loop may take on
// separate frames. Reads `job` only, which must outlive it.
class LayerBuild {
public:
    // The obstacles marked and the outlines traced; then the polygons and the tile data.
    static constexpr int kSteps = 2;

    LayerBuild(LayerBuildContext& c, const LayerRebuild& job) : c_(c), job_(job) {}
    ~LayerBuild() {
        Free();
        dtFree(out_.data);
    }
    LayerBuild(const LayerBuild&) = delete;
    LayerBuild& operator=(const LayerBuild&) = delete;

    int StepsDone() const { return steps_; }
    // Takes the next step; false when none was left.
    bool Step() {
        if (steps_ >= kSteps) return false;
        if (steps_++ == 0)
            Outline();
        else
            Polygons();
        return true;
    }
    // The output once every step is taken; the caller owns its data.
    LayerOutput Take() {
        while (Step()) {
        }
        LayerOutput out = out_;
        out_ = {};
        return out;
    }

private:
    int Climb() const { return static_cast<int>(job_.params.walkableClimb / job_.params.ch); }
    void Outline() {
        const dtTileCacheParams& params = job_.params;
        const dtTileCacheLayerHeader& header = job_.header;
        ok_ = dtStatusSucceed(dtDecompressTileCacheLayer(&c_.alloc, &c_.compressor,
                                                         const_cast<unsigned char*>(job_.layer.data()),
                                                         static_cast<int>(job_.layer.size()), &layer_));
        if (!ok_) return;
        for (const ObstacleShape& s : job_.shapes) {
            if (s.round)
                dtMarkCylinderArea(*layer_, header.bmin, params.cs, params.ch, s.center, s.half[0], s.half[1], 0);
            else
                dtMarkBoxArea(*layer_, header.bmin, params.cs, params.ch, s.center, s.half, s.rotAux, 0);
        }
        contours_ = dtAllocTileCacheContourSet(&c_.alloc);
        ok_ = contours_ && dtStatusSucceed(dtBuildTileCacheRegions(&c_.alloc, *layer_, Climb())) &&
              dtStatusSucceed(dtBuildTileCacheContours(&c_.alloc, *layer_, Climb(), params.maxSimplificationError,
                                                       *contours_));
    }
    void Polygons() {
        if (ok_) {
            polys_ = dtAllocTileCachePolyMesh(&c_.alloc);
            ok_ = polys_ && dtStatusSucceed(dtBuildTileCachePolyMesh(&c_.alloc, *contours_, *polys_));
        }
        if (ok_ && polys_->npolys > 0) {
            const dtTileCacheParams& params = job_.params;
            const dtTileCacheLayerHeader& header = job_.header;
            dtNavMeshCreateParams p{};
            p.verts = polys_->verts;
            p.vertCount = polys_->nverts;
            p.polys = polys_->polys;
            p.polyAreas = polys_->areas;
            p.polyFlags = polys_->flags;
            p.polyCount = polys_->npolys;
            p.nvp = DT_VERTS_PER_POLYGON;
            p.walkableHeight = params.walkableHeight;
            p.walkableRadius = params.walkableRadius;
            p.walkableClimb = params.walkableClimb;
            p.tileX = header.tx;
            p.tileY = header.ty;
            p.tileLayer = header.tlayer;
            p.cs = params.cs;
            p.ch = params.ch;
            p.buildBvTree = false;
            dtVcopy(p.bmin, header.bmin);
            dtVcopy(p.bmax, header.bmax);
            c_.process.process(&p, polys_->areas, polys_->flags);
            ok_ = dtCreateNavMeshData(&p, &out_.data, &out_.dataSize);
        }
        out_.ok = ok_;
        Free();
    }
    void Free() {
        dtFreeTileCacheLayer(&c_.alloc, layer_);
        dtFreeTileCacheContourSet(&c_.alloc, contours_);
        dtFreeTileCachePolyMesh(&c_.alloc, polys_);
        layer_ = nullptr;
        contours_ = nullptr;
        polys_ = nullptr;
    }

    LayerBuildContext& c_;
    const LayerRebuild& job_;
    int steps_ = 0;
    bool ok_ = false;
    dtTileCacheLayer* layer_ = nullptr;
    dtTileCacheContourSet* contours_ = nullptr;
    dtTileCachePolyMesh* polys_ = nullptr;
    LayerOutput out_;
};

LayerOutput BuildLayer(LayerBuildContext& c, const LayerRebuild& job) {
    return LayerBuild(c, job).Take();
}

// The thread tile layers are rebuilt on while the frame goes on. The frame loop never waits for it:
// a layer the worker has not finished when it is wanted (it had no core, or it was put aside for
// another thread) is built there and then by the thread that wants it, and the worker's copy, if it is
// on one, is thrown away when done. Where no thread can be had (a browser build without threads, a
// machine that refuses one) every layer is built so. Whoever builds it, a layer comes out the same.
class LayerWorker {
public:
    ~LayerWorker() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Hands `job` over, in place of any job handed over and not begun.
    void Start(std::shared_ptr<LayerRebuild> job) {
        Launch();
        std::lock_guard lock(mutex_);
        waiting_ = std::move(job);
        if (thread_.joinable()) wake_.notify_all();
    }
    // Takes the calling thread's own build of `job` on to its first `steps` steps, unless the worker
    // has finished it: so that a late worker leaves the frame loop only what is left of the layer
    // when it is wanted, not the whole of it.
    void Advance(const LayerRebuild& job, int steps) {
        {
            std::lock_guard lock(mutex_);
            if (done_.get() == &job) return;
        }
        if (ownFor_ != &job) {
            own_.reset();
            own_ = std::make_unique<LayerBuild>(ownContext_, job);
            ownFor_ = &job;
        }
        while (own_->StepsDone() < steps && own_->Step()) {
        }
    }
    // Gives `job` its output: the worker's if it has finished it, or built now on the calling thread
    // (from where Advance left it).
    void Finish(LayerRebuild& job) {
        bool worker = false;
        {
            std::lock_guard lock(mutex_);
            worker = done_.get() == &job;
            if (worker)
                done_.reset();
            else
                Forget(job);
        }
        if (!worker) {
            if (ownFor_ != &job) Advance(job, 0);
            const LayerOutput out = own_->Take();
            job.data = out.data;
            job.dataSize = out.dataSize;
            job.ok = out.ok;
        }
        DropOwn();
    }
    // Drops `job` wherever it is; what the worker builds of it is thrown away.
    void Abandon(LayerRebuild& job) {
        {
            std::lock_guard lock(mutex_);
            if (done_.get() == &job) {
                dtFree(job.data);
                job.data = nullptr;
                done_.reset();
            }
            Forget(job);
        }
        if (ownFor_ == &job) DropOwn();
    }
    void SetDelay(std::function<void()> delay) {
        std::lock_guard lock(mutex_);
        delay_ = std::move(delay);
    }

private:
    void DropOwn() {
        own_.reset();
        ownFor_ = nullptr;
    }
    void Forget(const LayerRebuild& job) {
        if (waiting_.get() == &job) waiting_.reset();
        if (building_.get() == &job) building_.reset();
    }
    void Launch() {
        if (launched_) return;
        launched_ = true;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
        try {
            thread_ = std::thread([this] { Run(); });
#if defined(__linux__)
            // Waking the worker must not put it on the frame loop's core in the frame loop's place, as
            // the scheduler may do for a thread that slept; a batch thread never takes over on waking.
            const sched_param none{};
            pthread_setschedparam(thread_.native_handle(), SCHED_BATCH, &none);
#endif
        } catch (const std::system_error&) {
            // no thread to be had: layers are built when they are wanted
        }
#endif
    }
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || waiting_; });
            if (quit_) return;
            std::shared_ptr<LayerRebuild> job = std::move(waiting_);
            building_ = job;
            const std::function<void()> delay = delay_;
            lock.unlock();
            const LayerOutput out = BuildLayer(context_, *job);
            if (delay) delay();
            lock.lock();
            if (building_ == job) {
                job->data = out.data;
                job->dataSize = out.dataSize;
                job->ok = out.ok;
                building_.reset();
                done_ = std::move(job);
            } else {
                dtFree(out.data); // built by the frame loop meanwhile, or no longer wanted
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    LayerBuildContext context_;    // the worker's
    LayerBuildContext ownContext_; // the calling thread's, and its build in steps of the layer wanted
    std::unique_ptr<LayerBuild> own_;
    const LayerRebuild* ownFor_ = nullptr;
    std::shared_ptr<LayerRebuild> waiting_, building_, done_;
    std::function<void()> delay_;
    bool quit_ = false;
    bool launched_ = false;
};

// The size Detour's mesh tile data of `h` has, laid out as dtCreateNavMeshData lays it and addTile
// reads it.
int64_t MeshTileSize(const dtMeshHeader& h) {
    auto part = [](int64_t size) { return (size + 3) & ~int64_t{3}; };
    return part(sizeof(dtMeshHeader)) + part(int64_t{12} * h.vertCount) + part(int64_t{sizeof(dtPoly)} * h.polyCount) +
           part(int64_t{sizeof(dtLink)} * h.maxLinkCount) + part(int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount) +
           part(int64_t{12} * h.detailVertCount) + part(int64_t{4} * h.detailTriCount) +
           part(int64_t{sizeof(dtBVNode)} * h.bvNodeCount) +
           part(int64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount);
}

// Fills `built` with the layers baked in `file` for `key`, each checked to be the layer of its own tile
// and of the size its header gives, and `meshTiles` with the mesh tiles made of them, each checked to
// lie on the mesh and to be of the size its header gives; false, and both left empty, when the file is
// missing, stale (a line in the debug log) or damaged (a warning), and the tiles are to be built.
template <class TileLayers>
bool ReadBakedLayers(const std::filesystem::path& file, uint64_t key, int tilesX, int tilesZ, int tileSize,
                     std::vector<TileLayers>& built, std::vector<std::vector<unsigned char>>& meshTiles) {
    navbake::ReadResult read =
        navbake::Read(file, key, tilesX * tilesZ, kLayersPerTile, tilesX * tilesZ * kLayersPerTile);
    for (size_t t = 0; read.status == navbake::ReadStatus::Read && t < read.meshTiles.size(); ++t) {
        const navbake::LayerBytes& tile = read.meshTiles[t];
        dtMeshHeader h{};
        if (tile.size >= static_cast<int>(sizeof h)) std::memcpy(&h, tile.data, sizeof h);
        const bool fits = tile.size >= static_cast<int>(sizeof h) && h.magic == DT_NAVMESH_MAGIC &&
                          h.version == DT_NAVMESH_VERSION && h.x >= 0 && h.x < tilesX && h.y >= 0 &&
                          h.y < tilesZ && h.layer >= 0 && h.layer < kLayersPerTile && h.vertCount >= 0 &&
                          h.polyCount >= 0 && h.maxLinkCount >= 0 && h.detailMeshCount >= 0 &&
                          h.detailVertCount >= 0 && h.detailTriCount >= 0 && h.bvNodeCount >= 0 &&
                          h.offMeshConCount >= 0 && MeshTileSize(h) == tile.size;
        if (!fits) {
            read.status = navbake::ReadStatus::Damaged;
            read.problem = "mesh tile " + std::to_string(t) + " is not a tile of this mesh";
        }
    }
    const int headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
    for (size_t t = 0; read.status == navbake::ReadStatus::Read && t < read.tiles.size(); ++t) {
        for (size_t li = 0; li < read.tiles[t].size(); ++li) {
            const navbake::LayerBytes& layer = read.tiles[t][li];
            dtTileCacheLayerHeader h{};
            if (layer.size >= headerSize) std::memcpy(&h, layer.data, sizeof h);
            const bool fits = layer.size >= headerSize && h.magic == DT_TILECACHE_MAGIC &&
                              h.version == DT_TILECACHE_VERSION && h.tx == static_cast<int>(t) % tilesX &&
                              h.ty == static_cast<int>(t) / tilesX && h.tlayer == static_cast<int>(li) &&
                              h.width == tileSize && h.height == tileSize && h.minx <= h.maxx &&
                              h.maxx < h.width && h.miny <= h.maxy && h.maxy < h.height &&
                              layer.size == headerSize + 3 * h.width * h.height;
            if (!fits) {
                read.status = navbake::ReadStatus::Damaged;
                read.problem = "layer " + std::to_string(li) + " of tile " + std::to_string(t) +
                               " is not a layer of that tile";
            }
        }
    }
    switch (read.status) {
    case navbake::ReadStatus::Missing:
        return false;
    case navbake::ReadStatus::Stale:
        Log::Debug("navigation: the baked tiles in " + file.string() + " were " + read.problem +
                   "; building them again");
        return false;
    case navbake::ReadStatus::Damaged:
        Log::Warning("navigation: the baked tiles in " + file.string() + " are damaged (" + read.problem +
                     "); building them again");
        return false;
    case navbake::ReadStatus::Read:
        break;
    }
    for (size_t t = 0; t < read.tiles.size(); ++t) {
        for (const navbake::LayerBytes& layer : read.tiles[t]) {
            auto* data = static_cast<unsigned char*>(dtAlloc(layer.size, DT_ALLOC_PERM));
            if (!data) { // built instead, as far as memory lasts
                for (TileLayers& tile : built) {
                    for (auto& [kept, size] : tile.layers)
                        dtFree(kept);
                    tile.layers.clear();
                }
                return false;
            }
            std::memcpy(data, layer.data, static_cast<size_t>(layer.size));
            built[t].layers.emplace_back(data, layer.size);
        }
    }
    for (const navbake::LayerBytes& tile : read.meshTiles)
        meshTiles.emplace_back(tile.data, tile.data + tile.size);
    return true;
}

} // namespace

struct NavMesh::Impl {
    NavBuildSettings settings;
    Vector2 areaMin, areaMax;
    PassThroughCompressor compressor;
    dtTileCacheAlloc alloc;
    MeshProcess process;
    dtTileCache* cache = nullptr;
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    float tileWorld = 0;
    int tilesX = 0, tilesZ = 0;
    // Run-time obstacles by id; the tile cache keeps only the level's layers.
    std::map<NavObstacleId, Obstacle> obstacles;
    NavObstacleId lastObstacleId = 0;
    // Tile layers to rebuild for obstacle changes, in the order the changes came.
    std::vector<dtCompressedTileRef> pendingLayers;
    dtTileCacheParams cacheParams{};
    std::shared_ptr<LayerRebuild> rebuild; // the layer handed to the worker, if any
    bool rebuilding = false;
    LayerWorker worker;
    uint64_t revision = 0;
    std::vector<NavArea> pendingFootprints; // the obstacles' own bounds, as they were added or removed
    std::vector<NavArea> changedAreas;
    std::vector<NavArea> changedFootprints;
    std::filesystem::path bakeFile;
    bool builtFromBake = false;

    Impl() {
        filter.setIncludeFlags(0xffff);
        filter.setExcludeFlags(0);
    }
    ~Impl() { Free(); }
    void Free() {
        DropRebuild();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
        dtFreeTileCache(cache);
        query = nullptr;
        nav = nullptr;
        cache = nullptr;
        obstacles.clear();
        pendingLayers.clear();
    }
    // Throws away the layer being rebuilt (the mesh it was for is going).
    void DropRebuild() {
        if (!rebuilding) return;
        worker.Abandon(*rebuild);
        rebuild.reset();
        rebuilding = false;
    }
    bool UpToDate() const { return pendingLayers.empty() && !rebuilding; }

    NavObstacleId AddObstacle(const ObstacleShape& shape, const float* bmin, const float* bmax) {
        if (!cache || static_cast<int>(obstacles.size()) >= settings.maxObstacles) return 0;
        if (++lastObstacleId == 0) ++lastObstacleId;
        Obstacle& ob = obstacles[lastObstacleId];
        ob.shape = shape;
        dtVcopy(ob.bmin, bmin);
        dtVcopy(ob.bmax, bmax);
        // Every layer its bounds reach, however many tiles it spans.
        const float tile[3] = {tileWorld, 1, tileWorld};
        const int spanX = static_cast<int>(std::floor((bmax[0] - bmin[0]) / tile[0])) + 2;
        const int spanZ = static_cast<int>(std::floor((bmax[2] - bmin[2]) / tile[2])) + 2;
        ob.touched.resize(static_cast<size_t>(spanX * spanZ * kLayersPerTile));
        int touched = 0;
        cache->queryTiles(bmin, bmax, ob.touched.data(), &touched, static_cast<int>(ob.touched.size()));
        ob.touched.resize(static_cast<size_t>(touched));
        NoteChange(ob);
        return lastObstacleId;
    }
    void NoteChange(const Obstacle& ob) {
        for (dtCompressedTileRef ref : ob.touched)
            if (std::find(pendingLayers.begin(), pendingLayers.end(), ref) == pendingLayers.end())
                pendingLayers.push_back(ref);
        pendingFootprints.push_back({ob.bmin[0], ob.bmin[2], ob.bmax[0], ob.bmax[2]});
    }
    // Hands the next waiting layer, with a copy of it and of the obstacles on it, to the worker.
    bool StartRebuild() {
        if (!TakeNextLayer()) return false;
        worker.Start(rebuild);
        return true;
    }
    // Makes the next waiting layer the one being rebuilt, with a copy of it and of the obstacles on it.
    bool TakeNextLayer() {
        if (rebuilding) return false;
        while (!rebuilding && !pendingLayers.empty()) {
            const dtCompressedTileRef ref = pendingLayers.front();
            pendingLayers.erase(pendingLayers.begin());
            const dtCompressedTile* tile = cache->getTileByRef(ref);
            if (!tile || !tile->header) continue;
            auto job = std::make_shared<LayerRebuild>();
            job->ref = ref;
            job->params = cacheParams;
            job->header = *tile->header;
            job->layer.assign(tile->data, tile->data + tile->dataSize);
            for (const auto& [id, ob] : obstacles)
                if (std::find(ob.touched.begin(), ob.touched.end(), ref) != ob.touched.end())
                    job->shapes.push_back(ob.shape);
            rebuild = std::move(job);
            rebuilding = true;
        }
        return rebuilding;
    }
    // The calling thread's share, `frame` of `frames`, of the layer handed over, if the worker has not
    // finished it.
    void AdvanceRebuild(int frame, int frames) {
        if (!rebuilding || frames <= 0) return;
        const int steps = (std::clamp(frame, 0, frames) * LayerBuild::kSteps + frames - 1) / frames;
        worker.Advance(*rebuild, steps);
    }
    // Gets the layer handed over, if any (from the worker, or built now if the worker has not finished
    // it), and puts it in the mesh in place of the old one.
    bool FinishRebuild() {
        if (!rebuilding) return false;
        std::shared_ptr<LayerRebuild> job = std::move(rebuild);
        rebuilding = false;
        worker.Finish(*job);
        const dtTileCacheLayerHeader& h = job->header;
        const dtTileRef before = nav->getTileRefAt(h.tx, h.ty, h.tlayer);
        if (job->ok) {
            nav->removeTile(before, nullptr, nullptr);
            if (job->data &&
                dtStatusFailed(nav->addTile(job->data, job->dataSize, DT_TILE_FREE_DATA, 0, nullptr)))
                dtFree(job->data);
        } else {
            dtFree(job->data); // the layer keeps its old polygons
        }
        job->data = nullptr;
        if (nav->getTileRefAt(h.tx, h.ty, h.tlayer) != before) NoteRebuilt(h.tx, h.ty);
        if (UpToDate()) pendingFootprints.clear();
        return true;
    }
    // Each tile rebuilt is reported as changed at once, so that a change spread over several frames is
    // followed tile by tile.
    void NoteRebuilt(int tx, int tz) {
        const NavArea area{areaMin.x + static_cast<float>(tx) * tileWorld,
                           areaMin.y + static_cast<float>(tz) * tileWorld,
                           areaMin.x + static_cast<float>(tx + 1) * tileWorld,
                           areaMin.y + static_cast<float>(tz + 1) * tileWorld};
        ++revision;
        for (const NavArea& f : pendingFootprints) {
            const NavArea part{std::max(f.minX, area.minX), std::max(f.minZ, area.minZ),
                               std::min(f.maxX, area.maxX), std::min(f.maxZ, area.maxZ)};
            if (part.minX <= part.maxX && part.minZ <= part.maxZ) changedFootprints.push_back(part);
        }
        if (std::none_of(changedAreas.begin(), changedAreas.end(),
                         [&](const NavArea& c) { return c.minX == area.minX && c.minZ == area.minZ; }))
            changedAreas.push_back(area);
    }
    // Rebuilds up to `maxTiles` tile layers now on this thread, the one handed to the worker first.
    bool Update(int maxTiles) {
        if (!cache) return true;
        for (int i = 0; i < maxTiles && (rebuilding || TakeNextLayer()); ++i)
            FinishRebuild();
        return UpToDate();
    }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::IsBuilt() const {
    return impl_->nav != nullptr;
}
const NavBuildSettings& NavMesh::Settings() const {
    return impl_->settings;
}
Vector2 NavMesh::AreaMin() const {
    return impl_->areaMin;
}
Vector2 NavMesh::AreaMax() const {
    return impl_->areaMax;
}
void NavMesh::SetBakeFile(std::filesystem::path file) {
    impl_->bakeFile = std::move(file);
}
const std::filesystem::path& NavMesh::BakeFile() const {
    return impl_->bakeFile;
}
bool NavMesh::BuiltFromBake() const {
    return impl_->builtFromBake;
}
dtNavMesh* NavMesh::DetourMesh() const {
    return impl_->nav;
}
dtNavMeshQuery* NavMesh::DetourQuery() const {
    return impl_->query;
}
int NavMesh::ObstacleCount() const {
    return static_cast<int>(impl_->obstacles.size());
}
bool NavMesh::ObstaclesUpToDate() const {
    return impl_->UpToDate();
}
uint64_t NavMesh::Revision() const {
    return impl_->revision;
}
bool NavMesh::UpdateObstacles(int maxTiles) {
    return impl_->Update(maxTiles);
}
bool NavMesh::StartObstacleRebuild() {
    return impl_->cache && impl_->StartRebuild();
}
void NavMesh::AdvanceObstacleRebuild(int frame, int frames) {
    impl_->AdvanceRebuild(frame, frames);
}
bool NavMesh::FinishObstacleRebuild() {
    return impl_->FinishRebuild();
}
bool NavMesh::ObstacleRebuildStarted() const {
    return impl_->rebuilding;
}
void NavMesh::SetRebuildDelayForTests(std::function<void()> delay) {
    impl_->worker.SetDelay(std::move(delay));
}

std::vector<NavArea> NavMesh::TakeChangedAreas() {
    std::vector<NavArea> out;
    out.swap(impl_->changedAreas);
    return out;
}

std::vector<NavArea> NavMesh::TakeChangedFootprints() {
    std::vector<NavArea> out;
    out.swap(impl_->changedFootprints);
    return out;
}

void NavMesh::Build(const NavBuildInput& input, const NavBuildSettings& s) {
    if (!(input.areaMax.x > input.areaMin.x) || !(input.areaMax.y > input.areaMin.y))
        throw std::invalid_argument(
            "navigation build: the area is empty (areaMax must exceed areaMin in x and z)");
    RequirePositive(input.sampleSpacing, "sampleSpacing");
    RequirePositive(s.agentRadius, "agentRadius");
    RequirePositive(s.agentHeight, "agentHeight");
    RequirePositive(s.cellSize, "cellSize");
    RequirePositive(s.cellHeight, "cellHeight");
    RequirePositive(s.flowCellSize, "flowCellSize");
    if (!(s.maxClimb >= 0)) throw std::invalid_argument("navigation build: maxClimb must not be negative");
    if (!(s.maxSlope > 0 && s.maxSlope < 90))
        throw std::invalid_argument("navigation build: maxSlope must be between 0 and 90 degrees");
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    const int border = walkableRadius + 3;
    if (s.tileSize < 16 || s.tileSize + 2 * border > 255)
        throw std::invalid_argument(
            "navigation build: tileSize must be at least 16 cells and leave room for its "
            "border within 255 cells, got " +
            std::to_string(s.tileSize));
    if (s.maxObstacles < 1) throw std::invalid_argument("navigation build: maxObstacles must be at least 1");
    for (size_t i = 0; i < input.boxes.size(); ++i) {
        const Vector3& h = input.boxes[i].halfExtents;
        if (!(h.x > 0 && h.y > 0 && h.z > 0))
            throw std::invalid_argument("navigation build: boxes[" + std::to_string(i) +
                                        "] needs positive half extents");
    }
    for (size_t i = 0; i < input.cylinders.size(); ++i) {
        if (!(input.cylinders[i].radius > 0 && input.cylinders[i].height > 0))
            throw std::invalid_argument("navigation build: cylinders[" + std::to_string(i) +
                                        "] needs a positive radius and height");
    }

    Impl& m = *impl_;
    m.Free();
    m.settings = s;
    m.areaMin = input.areaMin;
    m.areaMax = input.areaMax;
    m.pendingFootprints.clear();
    m.changedAreas.clear();
    m.changedFootprints.clear();
    ++m.revision;

    auto ground = [&](float x, float z) { return input.height ? input.height(x, z) : 0.0f; };
    const float spacing = input.sampleSpacing;
    const int samplesX = static_cast<int>(std::ceil((input.areaMax.x - input.areaMin.x) / spacing));
    const int samplesZ = static_cast<int>(std::ceil((input.areaMax.y - input.areaMin.y) / spacing));
    std::vector<float> heights(static_cast<size_t>(samplesX + 1) * (samplesZ + 1));
    float minY = kInfinity, maxY = -kInfinity;
    auto sampleX = [&](int i) { return std::min(input.areaMin.x + i * spacing, input.areaMax.x); };
    auto sampleZ = [&](int j) { return std::min(input.areaMin.y + j * spacing, input.areaMax.y); };
    for (int j = 0; j <= samplesZ; ++j) {
        for (int i = 0; i <= samplesX; ++i) {
            float h = ground(sampleX(i), sampleZ(j));
            if (!std::isfinite(h))
                throw std::invalid_argument("navigation build: the ground height at (" +
                                            std::to_string(sampleX(i)) + ", " + std::to_string(sampleZ(j)) +
                                            ") is not a finite number");
            heights[static_cast<size_t>(j) * (samplesX + 1) + i] = h;
            minY = std::min(minY, h);
            maxY = std::max(maxY, h);
        }
    }
    std::vector<Bounds2> boxBounds;
    for (const NavBox& box : input.boxes) {
        boxBounds.push_back(BoxBounds(box));
        for (int i = 0; i < 8; ++i) {
            minY = std::min(minY, BoxCorner(box, i).y);
            maxY = std::max(maxY, BoxCorner(box, i).y);
        }
    }
    for (const NavCylinder& c : input.cylinders) {
        minY = std::min(minY, c.base.y);
        maxY = std::max(maxY, c.base.y + c.height);
    }
    minY -= 1.0f;
    maxY += s.agentHeight + 1.0f;

    m.tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    m.tilesX = static_cast<int>(std::ceil((input.areaMax.x - input.areaMin.x) / m.tileWorld));
    m.tilesZ = static_cast<int>(std::ceil((input.areaMax.y - input.areaMin.y) / m.tileWorld));
    const float orig[3] = {input.areaMin.x, minY, input.areaMin.y};

    m.cache = dtAllocTileCache();
    m.nav = dtAllocNavMesh();
    m.query = dtAllocNavMeshQuery();
    if (!m.cache || !m.nav || !m.query) throw std::runtime_error("navigation build: out of memory");

    dtTileCacheParams tcp{};
    dtVcopy(tcp.orig, orig);
    tcp.cs = s.cellSize;
    tcp.ch = s.cellHeight;
    tcp.width = s.tileSize;
    tcp.height = s.tileSize;
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.maxClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = m.tilesX * m.tilesZ * kLayersPerTile;
    tcp.maxObstacles = s.maxObstacles;
    if (dtStatusFailed(m.cache->init(&tcp, &m.alloc, &m.compressor, &m.process)))
        throw std::runtime_error("navigation build: the tile cache could not be set up");
    m.cacheParams = tcp;

    const unsigned tileCount = dtNextPow2(static_cast<unsigned>(m.tilesX * m.tilesZ * kLayersPerTile));
    const int tileBits = std::min(static_cast<int>(dtIlog2(tileCount)), 14);
    dtNavMeshParams np{};
    dtVcopy(np.orig, orig);
    np.tileWidth = m.tileWorld;
    np.tileHeight = m.tileWorld;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << (22 - tileBits);
    // An empty mesh with its query; made again when baked mesh tiles do not go in.
    auto setUpMesh = [&] {
        if (dtStatusFailed(m.nav->init(&np)))
            throw std::runtime_error("navigation build: the level is too large for the mesh (" +
                                     std::to_string(m.tilesX) + " x " + std::to_string(m.tilesZ) + " tiles)");
        if (dtStatusFailed(m.query->init(m.nav, 4096)))
            throw std::runtime_error("navigation build: the path query could not be set up");
    };
    setUpMesh();

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = walkableRadius;
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = border;
    cfg.width = s.tileSize + border * 2;
    cfg.height = s.tileSize + border * 2;

    // The layers of one tile, built from the geometry over it; false when Recast fails. What comes out
    // may be read back from the bake file: a change to what it makes raises kLayerBuildVersion.
    struct TileLayers {
        std::vector<std::pair<unsigned char*, int>> layers;
        bool ok = true;
    };
    auto buildTile = [&](int tx, int tz, rcContext& ctx, TriangleSoup& soup,
                         std::vector<unsigned char>& areas, TileLayers& out) {
        rcConfig tcfg = cfg;
        tcfg.bmin[0] = orig[0] + tx * m.tileWorld - border * s.cellSize;
        tcfg.bmin[1] = minY;
        tcfg.bmin[2] = orig[2] + tz * m.tileWorld - border * s.cellSize;
        tcfg.bmax[0] = orig[0] + (tx + 1) * m.tileWorld + border * s.cellSize;
        tcfg.bmax[1] = maxY;
        tcfg.bmax[2] = orig[2] + (tz + 1) * m.tileWorld + border * s.cellSize;
        const Bounds2 tile{tcfg.bmin[0], tcfg.bmin[2], tcfg.bmax[0], tcfg.bmax[2]};

        soup.verts.clear();
        soup.tris.clear();
        const int i0 =
            std::clamp(static_cast<int>(std::floor((tile.minX - input.areaMin.x) / spacing)), 0, samplesX);
        const int i1 =
            std::clamp(static_cast<int>(std::ceil((tile.maxX - input.areaMin.x) / spacing)), 0, samplesX);
        const int j0 =
            std::clamp(static_cast<int>(std::floor((tile.minZ - input.areaMin.y) / spacing)), 0, samplesZ);
        const int j1 =
            std::clamp(static_cast<int>(std::ceil((tile.maxZ - input.areaMin.y) / spacing)), 0, samplesZ);
        const int rowLength = i1 - i0 + 1;
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                soup.AddVertex(
                    {sampleX(i), heights[static_cast<size_t>(j) * (samplesX + 1) + i], sampleZ(j)});
        for (int j = 0; j < j1 - j0; ++j) {
            for (int i = 0; i < i1 - i0; ++i) {
                int a = j * rowLength + i, b = a + 1, c = a + rowLength, d = c + 1;
                // Wound as Recast expects an upward face: a, c, b and b, c, d.
                soup.tris.insert(soup.tris.end(), {a, c, b, b, c, d});
            }
        }
        for (size_t k = 0; k < input.boxes.size(); ++k)
            if (boxBounds[k].Overlaps(tile)) AddBox(soup, input.boxes[k]);
        for (const NavCylinder& c : input.cylinders) {
            Bounds2 cb{c.base.x - c.radius, c.base.z - c.radius, c.base.x + c.radius, c.base.z + c.radius};
            if (cb.Overlaps(tile)) AddCylinder(soup, c);
        }
        if (soup.TriangleCount() == 0) return;

        const int nverts = static_cast<int>(soup.verts.size() / 3);
        const int ntris = soup.TriangleCount();
        areas.assign(static_cast<size_t>(ntris), 0);
        rcHeightfield* solid = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
        bool ok = solid && chf && layers &&
                  rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax, tcfg.cs,
                                      tcfg.ch);
        if (ok) {
            rcMarkWalkableTriangles(&ctx, tcfg.walkableSlopeAngle, soup.verts.data(), nverts,
                                    soup.tris.data(), ntris, areas.data());
            ok = rcRasterizeTriangles(&ctx, soup.verts.data(), nverts, soup.tris.data(), areas.data(), ntris,
                                      *solid, tcfg.walkableClimb);
        }
        if (ok) {
            rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);
            ok = rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *chf) &&
                 rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *chf) &&
                 rcBuildHeightfieldLayers(&ctx, *chf, tcfg.borderSize, tcfg.walkableHeight, *layers);
        }
        for (int li = 0; ok && li < std::min(layers->nlayers, kLayersPerTile); ++li) {
            const rcHeightfieldLayer& layer = layers->layers[li];
            dtTileCacheLayerHeader header{};
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            header.tx = tx;
            header.ty = tz;
            header.tlayer = li;
            dtVcopy(header.bmin, layer.bmin);
            dtVcopy(header.bmax, layer.bmax);
            header.width = static_cast<unsigned char>(layer.width);
            header.height = static_cast<unsigned char>(layer.height);
            header.minx = static_cast<unsigned char>(layer.minx);
            header.maxx = static_cast<unsigned char>(layer.maxx);
            header.miny = static_cast<unsigned char>(layer.miny);
            header.maxy = static_cast<unsigned char>(layer.maxy);
            header.hmin = static_cast<unsigned short>(layer.hmin);
            header.hmax = static_cast<unsigned short>(layer.hmax);
            unsigned char* data = nullptr;
            int dataSize = 0;
            ok = dtStatusSucceed(dtBuildTileCacheLayer(&m.compressor, &header, layer.heights, layer.areas,
                                                       layer.cons, &data, &dataSize));
            if (ok) out.layers.emplace_back(data, dataSize);
        }
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightfieldLayerSet(layers);
        out.ok = ok;
    };
    // The tiles are built on a few threads (each on its own tiles, from the shared input read only), then
    // handed to the tile cache in order, so the mesh is the same whatever the threads.
    const int tiles = m.tilesX * m.tilesZ;
    std::vector<TileLayers> built(static_cast<size_t>(tiles));
    m.builtFromBake = false;
    uint64_t bakeKey = 0;
    std::vector<std::vector<unsigned char>> bakedMeshTiles;
    if (!m.bakeFile.empty()) {
        // Everything the layers are made from: the code, the ground, the solids and the build's numbers.
        navbake::Checksum key;
        key.Add(kLayerBuildVersion);
        key.Add(static_cast<uint32_t>(DT_TILECACHE_MAGIC));
        key.Add(static_cast<uint32_t>(DT_TILECACHE_VERSION));
        key.Add(static_cast<uint32_t>(sizeof(void*)));
        key.Add(uint32_t{0x01020304}); // the byte order the file is written in
        key.Add(kLayersPerTile);
        for (float v : {cfg.cs, cfg.ch, cfg.walkableSlopeAngle, cfg.maxSimplificationError, orig[0], orig[1],
                        orig[2], minY, maxY, m.tileWorld, spacing, input.areaMin.x, input.areaMin.y,
                        input.areaMax.x, input.areaMax.y})
            key.Add(v);
        for (int v : {cfg.walkableHeight, cfg.walkableClimb, cfg.walkableRadius, cfg.maxEdgeLen, cfg.minRegionArea,
                      cfg.mergeRegionArea, cfg.maxVertsPerPoly, cfg.tileSize, cfg.borderSize, cfg.width,
                      cfg.height, m.tilesX, m.tilesZ, samplesX, samplesZ})
            key.Add(v);
        // And what the mesh tiles are made with from them.
        key.Add(static_cast<uint32_t>(DT_NAVMESH_MAGIC));
        key.Add(static_cast<uint32_t>(DT_NAVMESH_VERSION));
        for (float v : {tcp.cs, tcp.ch, tcp.walkableHeight, tcp.walkableRadius, tcp.walkableClimb,
                        tcp.maxSimplificationError, np.tileWidth, np.tileHeight})
            key.Add(v);
        for (int v : {tcp.width, tcp.height, np.maxTiles, np.maxPolys})
            key.Add(v);
        key.Add(heights.data(), heights.size() * sizeof(float));
        key.Add(input.boxes.size());
        for (const NavBox& b : input.boxes)
            for (float v : {b.center.x, b.center.y, b.center.z, b.halfExtents.x, b.halfExtents.y, b.halfExtents.z,
                            b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w})
                key.Add(v);
        key.Add(input.cylinders.size());
        for (const NavCylinder& c : input.cylinders)
            for (float v : {c.base.x, c.base.y, c.base.z, c.radius, c.height})
                key.Add(v);
        bakeKey = key.Value();
        m.builtFromBake = ReadBakedLayers(m.bakeFile, bakeKey, m.tilesX, m.tilesZ, s.tileSize, built, bakedMeshTiles);
    }
    std::atomic<int> nextTile{0};
    auto worker = [&] {
        rcContext ctx(false);
        TriangleSoup soup;
        std::vector<unsigned char> areas;
        for (int t = nextTile++; t < tiles; t = nextTile++)
            buildTile(t % m.tilesX, t / m.tilesX, ctx, soup, areas, built[static_cast<size_t>(t)]);
    };
    if (!m.builtFromBake) {
        std::vector<std::thread> helpers;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
        const int threads =
            std::min({static_cast<int>(std::thread::hardware_concurrency()), kBuildThreads, tiles});
        for (int i = 1; i < threads; ++i) {
            try {
                helpers.emplace_back(worker);
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones there are share the rest
            }
        }
#endif
        worker();
        for (std::thread& t : helpers)
            t.join();
    }
    bool ok = true;
    int failed = -1;
    for (int t = 0; t < tiles; ++t) {
        TileLayers& tile = built[static_cast<size_t>(t)];
        if (ok && !tile.ok) failed = t;
        ok = ok && tile.ok;
        for (auto& [data, size] : tile.layers) {
            if (ok && dtStatusSucceed(m.cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                continue;
            if (ok) failed = t;
            ok = false;
            dtFree(data);
        }
    }
    if (!ok) {
        m.Free();
        throw std::runtime_error("navigation build: tile (" + std::to_string(failed % m.tilesX) + ", " +
                                 std::to_string(failed / m.tilesX) + ") could not be built");
    }
    if (m.builtFromBake) {
        // The baked mesh tiles go in in the order they were made, so each takes the slot (and the
        // polygon references) it had.
        for (const std::vector<unsigned char>& tile : bakedMeshTiles) {
            auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
            if (data) std::memcpy(data, tile.data(), tile.size());
            if (data && dtStatusSucceed(m.nav->addTile(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0,
                                                       nullptr)))
                continue;
            dtFree(data);
            Log::Warning("navigation: the baked tiles in " + m.bakeFile.string() +
                         " are damaged (a mesh tile does not go in); building them again");
            dtFreeNavMesh(m.nav);
            m.nav = dtAllocNavMesh();
            if (!m.nav) throw std::runtime_error("navigation build: out of memory");
            setUpMesh();
            m.builtFromBake = false;
            break;
        }
    }
    if (!m.builtFromBake) {
        for (int tz = 0; tz < m.tilesZ; ++tz) {
            for (int tx = 0; tx < m.tilesX; ++tx) {
                if (dtStatusSucceed(m.cache->buildNavMeshTilesAt(tx, tz, m.nav))) continue;
                m.Free();
                throw std::runtime_error("navigation build: tile (" + std::to_string(tx) + ", " +
                                         std::to_string(tz) +
                                         ") has more polygons than the mesh can hold; use a smaller tileSize");
            }
        }
    }
    if (!m.bakeFile.empty() && !m.builtFromBake) {
        // The layers as the tile cache keeps them, and the mesh tiles in the order they went in (slot
        // order: nothing was taken out), as they stand now.
        navbake::TileLayerBytes layers(built.size());
        for (size_t t = 0; t < built.size(); ++t)
            for (const auto& [data, size] : built[t].layers)
                layers[t].push_back({data, size});
        std::vector<navbake::LayerBytes> meshTiles;
        const dtNavMesh* nav = m.nav;
        for (int i = 0; i < nav->getMaxTiles(); ++i)
            if (const dtMeshTile* tile = nav->getTile(i); tile->header)
                meshTiles.push_back({tile->data, tile->dataSize});
        if (std::string error; !navbake::Write(m.bakeFile, bakeKey, layers, meshTiles, error))
            Log::Warning("navigation: cannot keep the built tiles: " + error);
    }
}

uint64_t NavMesh::NearestPoly(const float* position, const float* extents, float* nearest) const {
    const Impl& m = *impl_;
    if (!m.query) return 0;
    // Most points lie over the mesh: a polygon under the point within climbing height is the one the
    // whole box would give (it is the first such polygon either way), and a narrow box reads a few
    // polygons instead of every one in reach.
    const float narrow[3] = {std::min(extents[0], 0.1f), extents[1], std::min(extents[2], 0.1f)};
    dtPolyRef ref = 0;
    bool over = false;
    m.query->findNearestPoly(position, narrow, &m.filter, &ref, nearest, &over);
    if (ref && over && std::fabs(position[1] - nearest[1]) < m.settings.maxClimb) return ref;
    ref = 0;
    m.query->findNearestPoly(position, extents, &m.filter, &ref, nearest);
    return ref;
}

bool NavMesh::SamplePosition(Vector3 position, float maxDistance, NavMeshHit& hit) const {
    hit = {};
    if (!impl_->query || !(maxDistance >= 0) || !std::isfinite(maxDistance)) return false;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    float nearest[3];
    if (!NearestPoly(&position.x, ext, nearest)) return false;
    Vector3 p{nearest[0], nearest[1], nearest[2]};
    float d = Vector3::Distance(p, position);
    if (d > maxDistance) return false;
    hit = {p, d, true};
    return true;
}

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, NavPath& path) const {
    path.Clear();
    const Impl& m = *impl_;
    if (!m.query) return false;
    float start[3], end[3];
    const dtPolyRef startRef = NearestPoly(&from.x, kStartExtents, start);
    const dtPolyRef endRef = NearestPoly(&to.x, kEndExtents, end);
    if (!startRef || !endRef) return false;

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    dtStatus status =
        m.query->findPath(startRef, endRef, start, end, &m.filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(status) || npolys == 0) return false;
    const bool complete = polys[npolys - 1] == endRef;
    if (!complete) m.query->closestPointOnPoly(polys[npolys - 1], end, end, nullptr);

    float corners[kMaxCorners * 3];
    int ncorners = 0;
    status = m.query->findStraightPath(start, end, polys, npolys, corners, nullptr, nullptr, &ncorners,
                                       kMaxCorners);
    if (dtStatusFailed(status) || ncorners == 0) return false;
    path.corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i)
        path.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
    path.status = complete ? NavPathStatus::Complete : NavPathStatus::Partial;
    return true;
}

NavObstacleId NavMesh::AddBoxObstacle(Vector3 center, Vector3 halfExtents, float yawDegrees) {
    if (!(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0) || !std::isfinite(yawDegrees))
        return 0;
    const float r = impl_->settings.agentRadius;
    ObstacleShape box;
    box.center[0] = center.x;
    box.center[1] = center.y - kObstacleFooting * 0.5f;
    box.center[2] = center.z;
    box.half[0] = halfExtents.x + r;
    box.half[1] = halfExtents.y + kObstacleFooting * 0.5f;
    box.half[2] = halfExtents.z + r;
    // The turn as Detour's box marking takes it, and bounds that hold the box however it is turned.
    const float yaw = yawDegrees * kDeg2Rad;
    const float coshalf = std::cos(0.5f * yaw), sinhalf = std::sin(-0.5f * yaw);
    box.rotAux[0] = coshalf * sinhalf;
    box.rotAux[1] = coshalf * coshalf - 0.5f;
    const float reach = 1.41f * std::max(box.half[0], box.half[2]);
    const float bmin[3] = {box.center[0] - reach, box.center[1] - box.half[1], box.center[2] - reach};
    const float bmax[3] = {box.center[0] + reach, box.center[1] + box.half[1], box.center[2] + reach};
    return impl_->AddObstacle(box, bmin, bmax);
}

NavObstacleId NavMesh::AddCylinderObstacle(Vector3 base, float radius, float height) {
    if (!(radius > 0 && height > 0)) return 0;
    ObstacleShape cylinder;
    cylinder.round = true;
    cylinder.center[0] = base.x;
    cylinder.center[1] = base.y - kObstacleFooting;
    cylinder.center[2] = base.z;
    cylinder.half[0] = radius + impl_->settings.agentRadius;
    cylinder.half[1] = height + kObstacleFooting;
    const float* p = cylinder.center;
    const float r = cylinder.half[0];
    const float bmin[3] = {p[0] - r, p[1], p[2] - r};
    const float bmax[3] = {p[0] + r, p[1] + cylinder.half[1], p[2] + r};
    return impl_->AddObstacle(cylinder, bmin, bmax);
}

bool NavMesh::RemoveObstacle(NavObstacleId id) {
    Impl& m = *impl_;
    auto it = m.obstacles.find(id);
    if (it == m.obstacles.end()) return false;
    // Its layers are rebuilt without it; it no longer counts from now on.
    m.NoteChange(it->second);
    m.obstacles.erase(it);
    return true;
}

} // namespace engine
