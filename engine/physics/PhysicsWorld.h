#pragma once
// The collision world of a scene: every enabled collider on an active object, in a uniform grid over
// X and Z, with the queries the game asks and the trigger volumes' enter / stay / exit reports.
//
// Ordering, which callers may rely on:
//   - Overlaps list colliders in creation order (Collider::serial()).
//   - Casts return the nearest hit; the *All variants list hits by distance. Equal distances go to the
//     collider created first.
// A ray or sphere that starts inside a collider does not hit it; terrain is hit from above only.
// Queries always see the current transforms: moved colliders are re-read before a query runs. The world
// hears from the transforms which moved, so that the cost of that follows what moved.
//
// Triggers: each fixed step, the trigger volumes are tested against the solid colliders they overlap.
// Only what changed since the last step is tested again (a collider that moved, was resized, added,
// given or taken a body, or made a trigger or solid); every other pair keeps its state, which is what
// a test of every trigger would find again.
// A pair counts only when at least one side can move (a Rigidbody or a CharacterController is on its
// object or a parent) and neither object is the other or one of its parents; two triggers
// never report each other. Enter is reported on the first step of an overlap, Stay on later ones,
// Exit when it ends. A collider disabled, deactivated or destroyed while inside is reported as leaving
// at once. Each report goes first to the live components on the trigger's object (with the other
// collider), then to those on the other collider's object (with the trigger). Reports within a step
// go trigger by trigger, partners in creation order.
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggers : uint8_t { Collide, Ignore };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider;

    Transform* transform() const;
};

// Triangles of the level's static geometry, for building the navigation mesh. Every triangle is wound
// so that Cross(b - a, c - a) points out of the solid (up, for the ground).
struct StaticGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices; // three per triangle
};

class PhysicsWorld : public SceneService, private TransformListener {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    Vector3 gravity{0, -9.81f, 0};

    // Side of a grid cell in metres; only while the world holds no collider.
    bool SetCellSize(float metres);
    float cellSize() const { return cellSize_; }

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::Collide);
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                       LayerMask mask = LayerMask::All(),
                                       QueryTriggers triggers = QueryTriggers::Collide);
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                    float maxDistance = kInfinity, LayerMask mask = LayerMask::All(),
                    QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                          float maxDistance = kInfinity, LayerMask mask = LayerMask::All(),
                                          QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders touching the sphere, in creation order, into `out` (cleared first); returns the count.
    int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                      LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, LayerMask mask = LayerMask::All(),
                                         QueryTriggers triggers = QueryTriggers::Collide);
    // Whether any collider touches the sphere.
    bool CheckSphere(Vector3 center, float radius, LayerMask mask = LayerMask::All(),
                     QueryTriggers triggers = QueryTriggers::Collide);

    // The terrain and the solid colliders marked navigationStatic (spheres and capsules as their boxes).
    StaticGeometry CollectNavigationGeometry();

    int ColliderCount() const { return static_cast<int>(live_.size()); }

    // Tests every trigger volume each fixed step instead of only what changed: the reports are the same,
    // only slower; for checking the incremental test against the whole one.
    bool retestAllTriggers = false;

    void FixedStep(float fixedDt) override;
    void EndFrame() override;
    // Lays the grid's cells out again side by side in memory (done by itself after many colliders were
    // added).
    void Compact();

    // Re-reads the colliders whose transforms moved since the last sync.
    void Sync();
    // How many colliders wait to be re-read.
    size_t MovedCount() const { return moved_.size(); }
    // Solid colliders whose bounds touch `box`, in no particular order, into `out` (cleared first).
    void CollectSolids(const Aabb& box, std::vector<Collider*>& out);

    // Called by colliders and bodies.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Refresh(Collider& collider);
    void TriggerFlagChanged(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);

private:
    // What the world keeps of a collider.
    struct Entry {
        Aabb bounds;
        // Bounding sphere: the shape itself for a sphere, a sphere a little wider than the bounds
        // otherwise.
        Vector3 centre;
        float radius = 0;
        Collider* collider = nullptr;
        // Creation order; the low 32 bits of the collider's serial are plenty within one game.
        uint32_t serial = 0;
        int layer = 0; // its object's, read again when it changes
        ShapeType type = ShapeType::Sphere;
        bool trigger = false;
    };
    // A collider as a grid cell holds it: enough to answer a sphere overlap with a sphere without
    // reading anything else.
    struct Lane {
        Vector3 centre;
        float radius;
        Collider* collider;
        uint32_t serial;
        uint8_t flags;
        uint8_t layer;
    };
    // Lane flags. Home X / Z: the cell is in the first column / row of those the collider covers, so
    // that a query over several cells takes the collider only in the first of its cells it covers.
    static constexpr uint8_t kLaneSphere = 1, kLaneTrigger = 2, kLaneHomeX = 4, kLaneHomeZ = 8;
    // Four colliders of a cell, laid out for a query to test the four bounding spheres at once: the
    // spheres fill the first cache line, what is read of those that pass the second. A free lane's
    // sphere is a point at infinity, which fails every test.
    struct alignas(64) Block {
        static constexpr float kFar = std::numeric_limits<float>::infinity();
        float x[4] = {kFar, kFar, kFar, kFar}, y[4] = {kFar, kFar, kFar, kFar},
              z[4] = {kFar, kFar, kFar, kFar}, r[4] = {};
        Collider* collider[4] = {};
        uint32_t serial[4] = {};
        // For each lane flag, the lanes that have it: one bit per lane, lane 0 lowest.
        uint8_t flagLanes[4] = {};
        uint8_t layer[4] = {}; // each lane's object's layer

        unsigned With(uint8_t flag) const { return flagLanes[std::countr_zero(flag)]; }
        Lane Get(int k) const;
        void Set(int k, const Lane& lane);
    };
    static_assert(sizeof(Block) == 128);
    struct Cell {
        std::vector<Block> blocks;
        uint32_t count = 0; // colliders, filling the blocks' lanes in order
        // A bit for each layer a collider of the cell is on (or was on, until one leaves the cell), so
        // that a query for other layers passes the cell by.
        uint32_t layers = 0;

        void Add(const Lane& lane);
        void Remove(const Collider* collider);
        void Rewrite(const Lane& lane);
    };
    // Bookkeeping of a collider in the world.
    struct Proxy {
        int live = -1;                            // index in live_
        int cx0 = 0, cz0 = 0, cx1 = -1, cz1 = -1; // registered cell range
        uint32_t stamp = 0;
        bool large = false;
        bool dynamic = false;
        bool moved = false;   // in moved_
        bool touched = false; // in touched_
    };
    // A registered collider's transform, and its version when the collider was last read; side by
    // side so that the check for moves before a query reads memory in a row.
    struct Live {
        const Transform* transform;
        uint64_t version;
        int id;
    };
    struct Pair {
        uint64_t triggerSerial, otherSerial;
        Collider* trigger;
        Collider* other;
        bool entered = false; // its Enter has been reported
        bool operator<(const Pair& o) const {
            return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial
                                                    : otherSerial < o.otherSerial;
        }
    };
    enum class Report : uint8_t { Enter, Stay, Exit };

    uint32_t NextStamp();
    int CellIndex(int cx, int cz) const { return (cz & (kGrid - 1)) * kGrid + (cx & (kGrid - 1)); }
    int CellCoord(float v) const {
        return static_cast<int>(std::clamp(std::floor(v / cellSize_), -1e8f, 1e8f));
    }
    void Insert(int id);
    void Erase(int id);
    void Update(int id);
    void RewriteEntries(int id);
    // The collider as cell (cx, cz) holds it.
    Lane MakeLane(int id, int cx, int cz) const;
    // Calls visit(entry) once for every collider whose bounds touch `box`.
    // Only the lanes with `laneFlag` (when it is not 0) and on a layer of `layers`: the large colliders and a
    // walk over every collider still visit all, so `visit` checks.
    template <class Visit>
    void VisitBox(const Aabb& box, Visit&& visit, uint8_t laneFlag = 0, LayerMask layers = LayerMask::All());
    // The lanes of `block` on a layer of `layers`, among `lanes`.
    static unsigned OnLayers(const Block& block, unsigned lanes, LayerMask layers);
    bool Passes(const Entry& e, LayerMask mask, QueryTriggers triggers) const;
    // Whether the collider, its bounds touching the query's box `q`, touches the sphere.
    bool TouchesSphere(const Entry& e, Vector3 center, float radius, const Aabb& q, bool anyLayer,
                       LayerMask mask) const;
    // The first `count` of found_ into `out`, in creation order.
    void PutInCreationOrder(size_t count, std::vector<Collider*>& out);
    bool RayClosest(Vector3 origin, Vector3 dir, float maxDistance, float radius, LayerMask mask,
                    QueryTriggers triggers, RaycastHit& hit, std::vector<RaycastHit>* all);
    void UpdateTriggers();
    // The pairs of the trigger `t` with every solid collider it touches, appended to `out`.
    void FindPairsOf(int trigger, std::vector<Pair>& out);
    // Whether the trigger and the solid collider make a pair.
    bool Touching(const Entry& trigger, const Entry& other) const;
    // Marks a collider to be tested again against the triggers at the next fixed step.
    void Touch(int id);
    void TransformChanged(int id) override;
    void DropPairsOf(Collider& collider);
    void Dispatch(Report report, Collider& trigger, Collider& other);
    bool Dynamic(const Collider& c) const;
    void RefreshDynamic(GameObject& root);

    static constexpr int kGrid = 128; // cells a side; the grid wraps around beyond that
    static constexpr int kLargeCells = 256;

    Scene& scene_;
    float cellSize_ = 8;
    std::vector<Entry> entries_; // by proxy id
    std::vector<Proxy> proxies_;
    std::vector<int> free_;
    std::vector<Live> live_; // registered colliders, in no particular order
    std::vector<Cell> cells_;
    std::vector<int> large_; // proxies too big for the grid, tested by every query
    std::vector<int> triggers_;
    std::vector<Pair> pairs_; // current trigger overlaps, sorted
    std::vector<Ref<Rigidbody>> bodies_;
    Aabb worldBounds_{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
    std::vector<int> moved_; // proxies whose transforms moved since the last sync
    std::vector<int> syncing_;
    std::vector<int> touched_; // proxies to test again against the triggers at the next fixed step
    std::vector<Pair> fresh_;  // what the trigger test found again this step
    uint32_t stamp_ = 0;
    size_t addsSinceCompact_ = 0;
    // What an overlap found, before it is put in creation order.
    std::vector<Collider*> found_;
    std::vector<uint32_t> foundSerials_;
    std::vector<std::pair<uint32_t, Collider*>> ordered_;
};

} // namespace engine
