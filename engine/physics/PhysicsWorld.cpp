/*
 * Keeps the registered colliders of a scene in a grid over x and z, and answers overlap, ray and
 * sweep queries and trigger reports from it. A collider has an entry with cached shape data, a
 * proxy with bookkeeping, and a lane in each cell it covers, or a place in large_ when it covers
 * too many. A transform change is merely noted; Sync reads the moved colliders again before a
 * query or trigger test relies on them. Changes also mark colliders as touched, which tells
 * UpdateTriggers what to test again. FixedStep integrates the bodies, syncs and then reports
 * triggers, in that order.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine {
namespace {

// The margin handed to the exact overlap test, so that shapes which just touch are not lost to
// rounding.
constexpr float kTouch = 1e-5f;
// Overlaps finding at most this many are put in order without sorting.
constexpr size_t kShortList = 16;

// Infinite or NaN bounds have no usable cell coordinates, so callers check this before turning
// bounds into cells.
bool Finite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

// Four numbers at once; the compiler maps them onto the machine's vector registers.
using Floats = float __attribute__((vector_size(16)));
using Uints = uint32_t __attribute__((vector_size(16)));

// Copying the bytes puts no alignment demand on p.
Floats Load(const float* p) {
    Floats v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Floats Splat(float f) {
    return Floats{f, f, f, f};
}

// One bit per lane of a comparison's result, lane 0 lowest.
template <class Mask> unsigned Bits(Mask m) {
#if defined(__SSE__)
    // The instruction collects the sign bit of each lane, and a comparison that holds sets all
    // bits of its lane.
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
#else
    // A lane that holds is all ones, so the masks 1, 2, 4 and 8 pick out one distinct bit per
    // lane.
    return (m[0] & 1u) | (m[1] & 2u) | (m[2] & 4u) | (m[3] & 8u);
#endif
}

// Whether two spheres, centres (dx, dy, dz) apart and radii adding up to `reach`, touch; for one
// sphere or four at once.
template <class T> auto SphereReaches(T dx, T dy, T dz, T reach) {
    // Comparing squares avoids a root. Plain floats give a bool, vectors a mask for Bits.
    return dx * dx + dy * dy + dz * dz <= reach * reach;
}

float MaxAbs(Vector3 v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

// A sphere holding the collider: for a sphere, the shape itself. For any other shape, one a little
// wider than the corners of its bounds, so that the rounding of a query's arithmetic cannot make the
// query pass over what its exact test would find, and so that the box around the sphere holds the
// bounds.
void BoundingSphere(const WorldShape& s, const Aabb& b, Vector3& centre, float& radius) {
    if (s.type == ShapeType::Sphere) {
        centre = s.a;
        radius = s.radius;
        return;
    }
    centre = (b.min + b.max) * 0.5f;
    // The spacing of floats grows with their size, so the margin does too: at a coordinate of 1000
    // this term adds 0.01.
    const float reach = std::fmax(MaxAbs(b.min), MaxAbs(b.max));
    radius = ((b.max - b.min) * 0.5f).Magnitude() * 1.0001f + 1e-3f + reach * 1e-5f;
}

Aabb Grown(const Aabb& b, float r) {
    return {b.min - Vector3{r, r, r}, b.max + Vector3{r, r, r}};
}

// Both on one object, or one inside the other's hierarchy.
bool Related(const Collider& a, const Collider& b) {
    return a.transform().IsChildOf(b.transform()) || b.transform().IsChildOf(a.transform());
}

// Adds six separate faces of four vertices and two triangles, so a box appends 24 vertices and 36
// indices.
void AddBox(StaticGeometry& out, Vector3 c, const Vector3 axis[3], Vector3 half) {
    for (int k = 0; k < 3; ++k) {
        int u = (k + 1) % 3, v = (k + 2) % 3;
        for (int s = -1; s <= 1; s += 2) {
            Vector3 n = axis[k] * static_cast<float>(s);
            Vector3 f = c + n * half[k];
            Vector3 du = axis[u] * half[u], dv = axis[v] * half[v];
            Vector3 q[4] = {f - du - dv, f + du - dv, f + du + dv, f - du + dv};
            // The corners run the same way round on both faces of an axis, so one of the two would
            // face inwards. Measuring the winding against the outward normal, rather than assuming
            // it from the sign, also covers axes of either handedness.
            bool flip = Vector3::Dot(Vector3::Cross(q[1] - q[0], q[2] - q[0]), n) < 0;
            int base = static_cast<int>(out.vertices.size());
            for (const Vector3& p : q)
                out.vertices.push_back(p);
            const int tri[6] = {0, 1, 2, 0, 2, 3};
            for (int t = 0; t < 2; ++t) {
                out.indices.push_back(base + tri[t * 3]);
                out.indices.push_back(base + tri[t * 3 + (flip ? 2 : 1)]);
                out.indices.push_back(base + tri[t * 3 + (flip ? 1 : 2)]);
            }
        }
    }
}

void AddHeightField(StaticGeometry& out, const HeightField& f) {
    // A single row or column of samples encloses no cell and so has no surface.
    if (f.samplesX < 2 || f.samplesZ < 2) return;
    int base = static_cast<int>(out.vertices.size());
    for (int j = 0; j < f.samplesZ; ++j)
        for (int i = 0; i < f.samplesX; ++i)
            out.vertices.push_back(f.Vertex(i, j));
    // Vertices were appended row by row along x, after those already in the output.
    auto at = [&](int i, int j) { return base + j * f.samplesX + i; };
    for (int j = 0; j + 1 < f.samplesZ; ++j)
        for (int i = 0; i + 1 < f.samplesX; ++i) {
            // Same diagonal as the collision surface, wound to face up.
            int tri[6] = {at(i, j), at(i + 1, j + 1), at(i + 1, j), at(i, j), at(i, j + 1), at(i + 1, j + 1)};
            out.indices.insert(out.indices.end(), tri, tri + 6);
        }
}

} // namespace

Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

// The result buffers start at kShortList because PutInCreationOrder copies that many serials
// however few were found.
PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), cells_(kGrid * kGrid), found_(kShortList), foundSerials_(kShortList) {}

// Colliders can outlive the world. Clearing their back pointers keeps a later OnDisable or shape
// change from calling into it, and their transforms drop it as a listener.
PhysicsWorld::~PhysicsWorld() {
    for (const Live& l : live_)
        if (Collider* c = entries_[l.id].collider) {
            c->transform().RemoveListener(*this, l.id);
            c->proxy_ = -1;
            c->world_ = nullptr;
        }
}

// Stored cell ranges depend on the cell size, so it can change only while no collider is
// registered. The negated comparison turns away NaN as well as zero and negative sizes.
bool PhysicsWorld::SetCellSize(float metres) {
    if (!live_.empty() || !(metres > 0) || !std::isfinite(metres)) return false;
    cellSize_ = metres;
    return true;
}

// A new stamp makes the marks of earlier rays stale without clearing them. When the counter wraps
// to 0, the proxies are reset and counting restarts at 1, so an old mark cannot pass for a new
// one.
uint32_t PhysicsWorld::NextStamp() {
    if (++stamp_ == 0) {
        for (Proxy& p : proxies_)
            p.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

// Looks for an enabled body or character on the collider's object and on each parent up to the
// root. Touching uses the answer to leave out pairs in which neither side is moved by one.
bool PhysicsWorld::Dynamic(const Collider& c) const {
    for (const GameObject* go = &c.gameObject(); go; go = go->parentObject()) {
        for (Rigidbody* body : go->GetComponents<Rigidbody>())
            if (body->isActiveAndEnabled()) return true;
        for (CharacterController* mover : go->GetComponents<CharacterController>())
            if (mover->isActiveAndEnabled()) return true;
    }
    return false;
}

// Works out the dynamic flag again after a body or character joined or left. A collider whose flag
// changed is touched, because its trigger pairs may now begin or cease to count.
void PhysicsWorld::RefreshDynamic(GameObject& root) {
    // Only colliders of active objects are registered. A hierarchy being switched off or on is walked
    // no further than its root: its children's colliders are about to leave, or have not joined yet,
    // and a collider that joins works out its own state.
    for (Collider* c : root.GetComponentsInChildren<Collider>(false)) {
        if (c->proxy_ < 0 || c->world_ != this) continue;
        const bool dynamic = Dynamic(*c);
        if (proxies_[c->proxy_].dynamic == dynamic) continue;
        proxies_[c->proxy_].dynamic = dynamic;
        Touch(c->proxy_);
    }
}

// The flag keeps an id from being listed twice. UpdateTriggers clears the flags together with the
// list.
void PhysicsWorld::Touch(int id) {
    Proxy& k = proxies_[id];
    if (k.touched) return;
    k.touched = true;
    touched_.push_back(id);
}

// Flags are stored by flag, not by lane: bit k of flagLanes[f] is flag f of lane k. A query can
// thus mask four lanes at once, while reading one lane gathers its bits from four bytes.
PhysicsWorld::Lane PhysicsWorld::Block::Get(int k) const {
    uint8_t flags = 0;
    for (int f = 0; f < 4; ++f)
        flags = static_cast<uint8_t>(flags | ((flagLanes[f] >> k) & 1) << f);
    return {{x[k], y[k], z[k]}, r[k], collider[k], serial[k], flags, layer[k]};
}

// Clears bit k in each flag byte before setting it, which leaves the other three lanes as they
// were.
void PhysicsWorld::Block::Set(int k, const Lane& lane) {
    x[k] = lane.centre.x, y[k] = lane.centre.y, z[k] = lane.centre.z, r[k] = lane.radius;
    collider[k] = lane.collider, serial[k] = lane.serial, layer[k] = lane.layer;
    for (int f = 0; f < 4; ++f)
        flagLanes[f] = static_cast<uint8_t>((flagLanes[f] & ~(1 << k)) | ((lane.flags >> f) & 1) << k);
}

// Lanes fill in a row, and a new block opens at each multiple of four: the fifth lane goes to lane
// 0 of the second block. The layer union lets queries skip the whole cell.
void PhysicsWorld::Cell::Add(const Lane& lane) {
    if (count % 4 == 0) blocks.emplace_back();
    blocks[count / 4].Set(static_cast<int>(count % 4), lane);
    ++count;
    layers |= LayerMask::Of(lane.layer).value;
}

void PhysicsWorld::Cell::Remove(const Collider* collider) {
    for (uint32_t k = 0; k < count; ++k) {
        if (blocks[k / 4].collider[k % 4] != collider) continue;
        // The last lane fills the gap, so that the used lanes stay in a row.
        const uint32_t last = count - 1;
        blocks[k / 4].Set(static_cast<int>(k % 4), blocks[last / 4].Get(static_cast<int>(last % 4)));
        // Queries test four lanes of a block without looking at count, so a freed lane has to go
        // back to the values of a fresh block.
        blocks[last / 4].Set(static_cast<int>(last % 4), Block{}.Get(0));
        count = last;
        if (count % 4 == 0) blocks.pop_back();
        // A union cannot give up one member, so it is built again from the lanes that are left.
        layers = 0;
        for (uint32_t i = 0; i < count; ++i)
            layers |= LayerMask::Of(blocks[i / 4].layer[i % 4]).value;
        return;
    }
}

// Adds the new layer to the union but does not take out the old one. A leftover bit costs a
// needless look into the cell and no wrong result, since queries check the layer of each lane as
// well.
void PhysicsWorld::Cell::Rewrite(const Lane& lane) {
    for (uint32_t k = 0; k < count; ++k)
        if (blocks[k / 4].collider[k % 4] == lane.collider) {
            blocks[k / 4].Set(static_cast<int>(k % 4), lane);
            layers |= LayerMask::Of(lane.layer).value;
            return;
        }
}

// Files an entry by its bounds, so bounds, centre and the other entry fields must be set
// beforehand. A collider with bounds that are not finite stays registered but goes into neither
// the cells nor large_.
void PhysicsWorld::Insert(int id) {
    Proxy& k = proxies_[id];
    const Aabb& b = entries_[id].bounds;
    k.large = false;
    // The range 0 to -1 is empty: Erase and RewriteEntries then loop over no cells for a large or
    // unplaced collider.
    k.cx0 = k.cz0 = 0;
    k.cx1 = k.cz1 = -1;
    if (!Finite(b)) return;
    // These bounds are widened here and in Update, and Remove does not shrink them. They may be
    // larger than needed, which is harmless to the queries that use them for an early exit.
    worldBounds_.min = Vector3::Min(worldBounds_.min, b.min);
    worldBounds_.max = Vector3::Max(worldBounds_.max, b.max);
    int cx0 = CellCoord(b.min.x), cx1 = CellCoord(b.max.x), cz0 = CellCoord(b.min.z),
        cz1 = CellCoord(b.max.z);
    // Widened before subtracting, so that far apart coordinates cannot overflow an int.
    int64_t w = static_cast<int64_t>(cx1) - cx0 + 1, h = static_cast<int64_t>(cz1) - cz0 + 1;
    if (w > kGrid || h > kGrid || w * h > kLargeCells) {
        k.large = true;
        large_.push_back(id);
        return;
    }
    k.cx0 = cx0, k.cx1 = cx1, k.cz0 = cz0, k.cz1 = cz1;
    for (int cz = cz0; cz <= cz1; ++cz)
        for (int cx = cx0; cx <= cx1; ++cx)
            cells_[CellIndex(cx, cz)].Add(MakeLane(id, cx, cz));
}

// A collider has one lane per cell it covers, and they differ just in the home flags, which mark
// its first column and its first row. Queries use them to report it once.
PhysicsWorld::Lane PhysicsWorld::MakeLane(int id, int cx, int cz) const {
    const Entry& e = entries_[id];
    const Proxy& k = proxies_[id];
    const uint8_t flags = static_cast<uint8_t>(
        (e.type == ShapeType::Sphere ? kLaneSphere : 0) | (e.trigger ? kLaneTrigger : 0) |
        (cx == k.cx0 ? kLaneHomeX : 0) | (cz == k.cz0 ? kLaneHomeZ : 0));
    return Lane{e.centre, e.radius, e.collider, e.serial, flags, static_cast<uint8_t>(e.layer)};
}

// Relies on the cell range stored at insertion and on the entry's collider pointer, so it must run
// before either is replaced. Afterwards the range is empty.
void PhysicsWorld::Erase(int id) {
    Proxy& k = proxies_[id];
    if (k.large) {
        large_.erase(std::find(large_.begin(), large_.end(), id));
        k.large = false;
        return;
    }
    for (int cz = k.cz0; cz <= k.cz1; ++cz)
        for (int cx = k.cx0; cx <= k.cx1; ++cx)
            cells_[CellIndex(cx, cz)].Remove(entries_[id].collider);
    k.cx1 = k.cz1 = -1;
}

void PhysicsWorld::RewriteEntries(int id) {
    const Proxy& k = proxies_[id];
    for (int cz = k.cz0; cz <= k.cz1; ++cz)
        for (int cx = k.cx0; cx <= k.cx1; ++cx)
            cells_[CellIndex(cx, cz)].Rewrite(MakeLane(id, cx, cz));
}

// Reads shape, layer and bounds from the collider again and touches it for the trigger pass. While
// it covers the same cells, its lanes are overwritten in place, the usual case for small
// movements. Otherwise it is taken out and filed anew.
void PhysicsWorld::Update(int id) {
    Touch(id);
    Proxy& k = proxies_[id];
    Entry& e = entries_[id];
    e.collider->SyncShape();
    e.layer = e.collider->gameObject().layer();
    live_[k.live].version = live_[k.live].transform->Version();
    const WorldShape& s = e.collider->shape_;
    Aabb b = s.Bounds();
    e.type = s.type;
    BoundingSphere(s, b, e.centre, e.radius);
    // The test for a non-empty range keeps a collider that was not in the grid off this shortcut:
    // it has no lanes to overwrite.
    if (!k.large && Finite(b) && k.cx1 >= k.cx0 && CellCoord(b.min.x) == k.cx0 &&
        CellCoord(b.max.x) == k.cx1 && CellCoord(b.min.z) == k.cz0 && CellCoord(b.max.z) == k.cz1) {
        e.bounds = b;
        RewriteEntries(id);
        worldBounds_.min = Vector3::Min(worldBounds_.min, b.min);
        worldBounds_.max = Vector3::Max(worldBounds_.max, b.max);
        return;
    }
    Erase(id);
    // Set between the two calls because Insert derives the new cells from the entry's bounds.
    e.bounds = b;
    Insert(id);
}

// Clears the bits of lanes on other layers. Taking left & (left - 1) drops the lowest set bit, so
// a mask of 0b1010 looks at lane 1, then lane 3.
unsigned PhysicsWorld::OnLayers(const Block& block, unsigned lanes, LayerMask layers) {
    if (layers == LayerMask::All()) return lanes;
    for (unsigned left = lanes; left; left &= left - 1) {
        const int lane = std::countr_zero(left);
        if (!layers.Contains(block.layer[lane])) lanes &= ~(1u << lane);
    }
    return lanes;
}

// Calls visit once for each entry it finds with bounds overlapping the box. laneFlag and layers
// narrow down the lanes in cells but are not applied to the plain list or to large_, so a visitor
// that depends on them must check again itself. It does not sync, and visit must not add, remove
// or move colliders in the world, since the containers are being walked.
template <class Visit>
void PhysicsWorld::VisitBox(const Aabb& box, Visit&& visit, uint8_t laneFlag, LayerMask layers) {
    const int cx0 = CellCoord(box.min.x), cx1 = CellCoord(box.max.x);
    const int cz0 = CellCoord(box.min.z), cz1 = CellCoord(box.max.z);
    const int64_t w = static_cast<int64_t>(cx1) - cx0 + 1, h = static_cast<int64_t>(cz1) - cz0 + 1;
    // Walking more cells than there are colliders costs more than testing each: a box over 5 by 4
    // cells with 12 registered goes through the list.
    if (w > kGrid || h > kGrid || w * h > static_cast<int64_t>(live_.size())) {
        for (const Live& l : live_)
            if (entries_[l.id].bounds.Overlaps(box)) visit(entries_[l.id]);
        return;
    }
    const Floats minX = Splat(box.min.x), maxX = Splat(box.max.x), minY = Splat(box.min.y),
                 maxY = Splat(box.max.y), minZ = Splat(box.min.z), maxZ = Splat(box.max.z);
    for (int cz = cz0; cz <= cz1; ++cz)
        for (int cx = cx0; cx <= cx1; ++cx) {
            const Cell& cell = cells_[CellIndex(cx, cz)];
            if (!(cell.layers & layers.value)) continue;
            for (const Block& k : cell.blocks) {
                // The box around each bounding sphere holds the collider's bounds.
                const Floats x = Load(k.x), y = Load(k.y), z = Load(k.z), r = Load(k.r);
                unsigned near = Bits((x - r <= maxX) & (x + r >= minX) & (z - r <= maxZ) & (z + r >= minZ) &
                                     (y - r <= maxY) & (y + r >= minY));
                // Reports a collider in one cell only: in the first column of the query, or else
                // in its own first column, and likewise for rows. For query columns 2 to 4, a
                // collider over columns 1 to 3 is taken at 2 and passed over at 3, where it is not
                // at home.
                near &= (cx == cx0 ? 0xFu : k.With(kLaneHomeX)) & (cz == cz0 ? 0xFu : k.With(kLaneHomeZ)) &
                        (laneFlag ? k.With(laneFlag) : 0xFu);
                for (near = OnLayers(k, near, layers); near; near &= near - 1) {
                    const Entry& e = entries_[k.collider[std::countr_zero(near)]->proxy_];
                    if (e.bounds.Overlaps(box)) visit(e);
                }
            }
        }
    // Large colliders have no lanes, so the cells above cannot have shown them.
    for (int id : large_)
        if (entries_[id].bounds.Overlaps(box)) visit(entries_[id]);
}

// Takes a free id or a new one, which indexes both entries_ and proxies_. The shape is built and
// the entry filled before Insert, which copies them into the lanes. A second call for a registered
// collider does nothing.
void PhysicsWorld::Add(Collider& c) {
    if (c.proxy_ >= 0) return;
    int id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<int>(entries_.size());
        entries_.emplace_back();
        proxies_.emplace_back();
    }
    c.proxy_ = id;
    c.world_ = this;
    c.SyncShape();
    Proxy& k = proxies_[id];
    k = Proxy{};
    k.dynamic = Dynamic(c);
    k.live = static_cast<int>(live_.size());
    live_.push_back(Live{&c.transform(), c.transform().Version(), id});
    c.transform().AddListener(*this, id);
    Entry& e = entries_[id];
    e = Entry{};
    e.bounds = c.shape_.Bounds();
    BoundingSphere(c.shape_, e.bounds, e.centre, e.radius);
    e.collider = &c;
    e.serial = static_cast<uint32_t>(c.serial_);
    e.layer = c.gameObject().layer();
    e.type = c.shape_.type;
    e.trigger = c.isTrigger_;
    Insert(id);
    // Makes the next trigger pass look for pairs with the newcomer.
    Touch(id);
    ++addsSinceCompact_;
    // A character carries its child colliders along: they move with it.
    if (dynamic_cast<CharacterController*>(&c)) RefreshDynamic(c.gameObject());
    if (c.isTrigger_) {
        // The list is kept in creation order. A collider switched on again keeps its old serial,
        // so its place may be in the middle.
        auto at = std::lower_bound(triggers_.begin(), triggers_.end(), id,
                                   [&](int a, int b) { return entries_[a].serial < entries_[b].serial; });
        triggers_.insert(at, id);
    }
}

// Undoes Add in an order that matters. The id must leave moved_ and touched_ because it will be
// reused, and the cells must be cleared while the entry still names the collider. Leave reports
// come last, as their handlers may call back into the world.
void PhysicsWorld::Remove(Collider& c) {
    if (c.proxy_ < 0) return;
    int id = c.proxy_;
    c.transform().RemoveListener(*this, id);
    if (proxies_[id].moved) moved_.erase(std::find(moved_.begin(), moved_.end(), id));
    if (proxies_[id].touched) touched_.erase(std::find(touched_.begin(), touched_.end(), id));
    Erase(id);
    // The last registered collider takes its place in the list.
    const int at = proxies_[id].live;
    // If the collider is itself the last, this copies it onto itself and the following line does
    // no harm.
    live_[at] = live_.back();
    proxies_[live_[at].id].live = at;
    live_.pop_back();
    if (auto it = std::find(triggers_.begin(), triggers_.end(), id); it != triggers_.end())
        triggers_.erase(it);
    entries_[id] = Entry{};
    proxies_[id] = Proxy{};
    free_.push_back(id);
    c.proxy_ = -1;
    if (dynamic_cast<CharacterController*>(&c)) RefreshDynamic(c.gameObject());
    // Queries run by the leave reports no longer see it.
    DropPairsOf(c);
}

// Reads the collider again at once instead of waiting for Sync; one that is not registered is
// ignored.
void PhysicsWorld::Refresh(Collider& c) {
    if (c.proxy_ >= 0) Update(c.proxy_);
}

// The flag is cached in the entry, in the lanes and by membership in triggers_, and all three have
// to agree. Existing pairs end because the collider's role in them has changed; touching it lets
// the next pass find the new ones.
void PhysicsWorld::TriggerFlagChanged(Collider& c) {
    if (c.proxy_ < 0) return;
    int id = c.proxy_;
    entries_[id].trigger = c.isTrigger_;
    RewriteEntries(id);
    Touch(id);
    if (auto it = std::find(triggers_.begin(), triggers_.end(), id); it != triggers_.end())
        triggers_.erase(it);
    if (c.isTrigger_) {
        auto at = std::lower_bound(triggers_.begin(), triggers_.end(), id,
                                   [&](int a, int b) { return entries_[a].serial < entries_[b].serial; });
        triggers_.insert(at, id);
    }
    DropPairsOf(c);
}

// A body already listed is not added twice, but the colliders around it have their dynamic flags
// worked out again either way.
void PhysicsWorld::AddBody(Rigidbody& body) {
    if (std::find(bodies_.begin(), bodies_.end(), Ref<Rigidbody>(body)) == bodies_.end())
        bodies_.emplace_back(body);
    RefreshDynamic(body.gameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    std::erase(bodies_, Ref<Rigidbody>(body));
    RefreshDynamic(body.gameObject());
}

// Called for a transform listened to under this id. It just queues the id, so many changes between
// two syncs cost one Update.
void PhysicsWorld::TransformChanged(int id) {
    Proxy& k = proxies_[id];
    if (k.moved) return;
    k.moved = true;
    moved_.push_back(id);
}

// Brings entries and cells up to date with the transforms. Queries call it before they read the
// grid.
void PhysicsWorld::Sync() {
    if (moved_.empty()) return;
    // In the order of the list of registered colliders, as a walk over all of them comparing versions
    // would find them.
    if (moved_.size() > 1)
        std::sort(moved_.begin(), moved_.end(), [&](int a, int b) { return proxies_[a].live < proxies_[b].live; });
    // Working on a swapped list with the flags already cleared means that a change noted during
    // the updates lands in moved_ and waits for the next Sync, rather than altering the list being
    // walked.
    syncing_.swap(moved_);
    for (int id : syncing_) proxies_[id].moved = false;
    // Each moved (or had its layer changed) since it was last read.
    for (int id : syncing_) Update(id);
    syncing_.clear();
}

bool PhysicsWorld::Passes(const Entry& e, LayerMask mask, QueryTriggers triggers) const {
    if (e.trigger && triggers == QueryTriggers::Ignore) return false;
    return mask.value == LayerMask::All().value || mask.Contains(e.layer);
}

// Two spheres are settled from the cached fields alone. Other shapes go through SegmentContact
// with both ends at the centre, which makes the query capsule a sphere.
bool PhysicsWorld::TouchesSphere(const Entry& e, Vector3 center, float radius, const Aabb& q, bool anyLayer,
                                 LayerMask mask) const {
    if (!e.bounds.Overlaps(q)) return false;
    if (e.type == ShapeType::Sphere) {
        if (!SphereReaches(e.centre.x - center.x, e.centre.y - center.y, e.centre.z - center.z,
                           e.radius + radius))
            return false;
        return anyLayer || mask.Contains(e.layer);
    }
    // The layer first: it is cheaper than the exact test of a box or the terrain.
    if (!anyLayer && !mask.Contains(e.layer)) return false;
    Contact c;
    return SegmentContact(e.collider->shape_, center, center, radius, kTouch, c);
}

// Gathers the colliders touching the sphere into the shared buffers, then writes them to out in
// creation order. Radius 0 tests a point; a negative or NaN radius finds nothing. As the buffers
// are members, two overlap queries on one world must not run at the same time.
int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                QueryTriggers triggers) {
    out.clear();
    if (live_.empty() || !(radius >= 0)) return 0;
    Sync();
    const Aabb q{center - Vector3{radius, radius, radius}, center + Vector3{radius, radius, radius}};
    if (!Finite(q) || !q.Overlaps(worldBounds_)) return 0;
    const bool anyLayer = mask.value == LayerMask::All().value;
    const bool skipTriggers = triggers == QueryTriggers::Ignore;
    // What is found goes to found_ and foundSerials_: each candidate is written at n, and n moves past
    // it when it is kept, which takes no branch.
    size_t n = 0;
    // Makes sure that slots n to n + more - 1 exist. Even rejected candidates are written at n, so
    // this has to come before the write.
    auto room = [&](size_t more) {
        if (found_.size() >= n + more) return;
        found_.resize(2 * (n + more));
        foundSerials_.resize(2 * (n + more));
    };
    auto consider = [&](const Entry& e) {
        room(1);
        found_[n] = e.collider, foundSerials_[n] = e.serial;
        n += !(e.trigger && skipTriggers) && TouchesSphere(e, center, radius, q, anyLayer, mask);
    };

    const int cx0 = CellCoord(q.min.x), cx1 = CellCoord(q.max.x);
    const int cz0 = CellCoord(q.min.z), cz1 = CellCoord(q.max.z);
    const int64_t w = static_cast<int64_t>(cx1) - cx0 + 1, h = static_cast<int64_t>(cz1) - cz0 + 1;
    if (w > kGrid || h > kGrid || w * h > static_cast<int64_t>(live_.size())) {
        for (const Live& l : live_)
            consider(entries_[l.id]);
    } else {
        const Floats qx = Splat(center.x), qy = Splat(center.y), qz = Splat(center.z), qr = Splat(radius);
        const Floats minX = Splat(q.min.x), maxX = Splat(q.max.x), minY = Splat(q.min.y),
                     maxY = Splat(q.max.y), minZ = Splat(q.min.z), maxZ = Splat(q.max.z);
        for (int cz = cz0; cz <= cz1; ++cz)
            for (int cx = cx0; cx <= cx1; ++cx) {
                const Cell& cell = cells_[CellIndex(cx, cz)];
                if (!anyLayer && !(cell.layers & mask.value)) continue;
                const std::vector<Block>& blocks = cell.blocks;
                // One slot for each lane of the cell, so the loop over lanes below can write
                // without checking.
                room(4 * blocks.size());
                for (const Block& k : blocks) {
                    // A sphere's bounding sphere is the shape itself; it is kept when it touches the query
                    // and its bounds touch the query's box, as TouchesSphere asks.
                    const Floats x = Load(k.x), y = Load(k.y), z = Load(k.z), r = Load(k.r);
                    unsigned near = Bits(SphereReaches(x - qx, y - qy, z - qz, r + qr) & (x - r <= maxX) &
                                         (x + r >= minX) & (y - r <= maxY) & (y + r >= minY) &
                                         (z - r <= maxZ) & (z + r >= minZ));
                    // Most blocks hold nothing near: their second cache line is not read.
                    if (!near) continue;
                    // The home flags keep a collider that spans several cells from being counted
                    // twice, by the same rule as in VisitBox.
                    near &= (cx == cx0 ? 0xFu : k.With(kLaneHomeX)) &
                            (cz == cz0 ? 0xFu : k.With(kLaneHomeZ)) &
                            ~(skipTriggers ? k.With(kLaneTrigger) : 0u);
                    // The layer before anything else is read of a lane.
                    near = OnLayers(k, near, mask);
                    const unsigned spheres = k.With(kLaneSphere);
                    const unsigned kept = near & spheres;
                    // Spheres have already passed their exact test. With kept = 0b0101, lane 0
                    // stays at n, lane 1 is written at n + 1 and overwritten by lane 2, and lane 3
                    // is left past the end.
                    for (int lane = 0; lane < 4; ++lane) {
                        found_[n] = k.collider[lane], foundSerials_[n] = k.serial[lane];
                        n += (kept >> lane) & 1;
                    }
                    // For the other shapes the bounding sphere was a first sieve; consider runs
                    // the exact test.
                    for (unsigned other = near & ~spheres; other; other &= other - 1)
                        consider(entries_[k.collider[std::countr_zero(other)]->proxy_]);
                }
            }
        for (int id : large_)
            consider(entries_[id]);
    }
    PutInCreationOrder(n, out);
    return static_cast<int>(n);
}

// Appends the first count results to out by serial. Long lists are sorted. Short ones are placed
// by rank, which needs distinct serials: two equal ones would claim the same place.
void PhysicsWorld::PutInCreationOrder(size_t count, std::vector<Collider*>& out) {
    if (count > kShortList) {
        ordered_.clear();
        for (size_t i = 0; i < count; ++i)
            ordered_.push_back({foundSerials_[i], found_[i]});
        std::sort(ordered_.begin(), ordered_.end());
        for (const auto& found : ordered_)
            out.push_back(found.second);
        return;
    }
    // A short list needs no sorting: the place of each is the count of those created before it, counted
    // four at a time and without branches. The keys past the list are the greatest serial, after all.
    Uints keys[kShortList / 4];
    // Copies the full kShortList serials whatever the count, so the buffer must be at least that
    // long.
    std::memcpy(keys, foundSerials_.data(), sizeof keys);
    for (size_t k = 0; k < kShortList / 4; ++k)
        keys[k] = Uints{0, 1, 2, 3} + static_cast<uint32_t>(4 * k) < static_cast<uint32_t>(count)
                      ? keys[k]
                      : std::numeric_limits<uint32_t>::max();
    Collider* placed[kShortList];
    for (size_t i = 0; i < count; ++i) {
        const uint32_t serial = foundSerials_[i];
        const Uints key = Uints{serial, serial, serial, serial};
        // A comparison that holds is -1 in its lane.
        auto before = keys[0] < key;
        for (size_t k = 1; k < kShortList / 4; ++k)
            before += keys[k] < key;
        // The lanes add up to minus the number of smaller serials. For serials 7, 3 and 5, the 5
        // has one smaller and goes to place 1.
        placed[-(before[0] + before[1] + before[2] + before[3])] = found_[i];
    }
    for (size_t i = 0; i < count; ++i)
        out.push_back(placed[i]);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, mask, triggers);
    return out;
}

// Runs the full overlap query and asks whether it found something, so it does not stop at the
// first hit.
bool PhysicsWorld::CheckSphere(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider*> found;
    return OverlapSphere(center, radius, found, mask, triggers) > 0;
}

// Selects by bounds alone and leaves out triggers. The order follows the grid, so a caller whose
// result depends on it must sort, as CharacterController does.
void PhysicsWorld::CollectSolids(const Aabb& box, std::vector<Collider*>& out) {
    out.clear();
    Sync();
    if (!Finite(box) || !box.Overlaps(worldBounds_)) return;
    VisitBox(box, [&](const Entry& e) {
        if (!e.trigger) out.push_back(e.collider);
    });
}

// Serves rays and, with a radius above 0, sphere sweeps. Without all it keeps the nearest hit in
// hit; with all it appends every hit found, sorted by distance, and leaves hit alone. A zero
// direction, or a distance that is not positive, finds nothing.
bool PhysicsWorld::RayClosest(Vector3 origin, Vector3 dir, float maxDistance, float radius, LayerMask mask,
                              QueryTriggers triggers, RaycastHit& hit, std::vector<RaycastHit>* all) {
    if (live_.empty() || !(maxDistance > 0) || !(radius >= 0)) return false;
    Vector3 d = dir.Normalized();
    if (d.SqrMagnitude() == 0) return false;
    Sync();
    float t0, t1;
    // Cuts the ray to the part inside the world's bounds, so even a huge maxDistance leads to a
    // limited walk through the cells.
    if (!ClipRay(Grown(worldBounds_, radius + 1e-3f), origin, d, maxDistance, t0, t1)) return false;
    const Vector3 inv{1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
    const uint32_t stamp = NextStamp();
    bool found = false;
    float best = t1;
    uint64_t bestSerial = 0;
    std::vector<std::pair<uint64_t, RaycastHit>> hits;

    auto test = [&](const Entry& e) {
        // When looking for the nearest, each hit shortens the ray for the tests that follow.
        const float limit = all ? t1 : best;
        if (!(radius > 0 ? Grown(e.bounds, radius) : e.bounds).RayHits(origin, inv, limit)) return;
        if (!Passes(e, mask, triggers)) return;
        // A ray can meet the same collider in several cells; the stamp lets its exact test run
        // once.
        uint32_t& seen = proxies_[e.collider->proxy_].stamp;
        if (seen == stamp) return;
        seen = stamp;
        float t;
        Vector3 n, p;
        if (radius > 0) {
            if (!SweepSphere(e.collider->shape_, origin, d, radius, limit, t, n, p)) return;
        } else {
            if (!RayShape(e.collider->shape_, origin, d, limit, t, n)) return;
            p = origin + d * t;
        }
        if (all) {
            hits.push_back({e.serial, RaycastHit{p, n, t, Ref<Collider>(e.collider)}});
            return;
        }
        // On equal distance the lower serial wins, so the answer does not depend on the order of
        // visits: serials 9 and 4 both at distance 5 give 4.
        if (found && (t > best || (t == best && e.serial > bestSerial))) return;
        found = true;
        best = t;
        bestSerial = e.serial;
        hit = RaycastHit{p, n, t, Ref<Collider>(e.collider)};
    };

    // They are in no cell, so they are tested apart. Going first, a hit on one can also cut the
    // walk short.
    for (int id : large_)
        test(entries_[id]);
    if (radius > 0) {
        // A sweep does not walk cell by cell. It visits the box around its whole path, and test
        // narrows that down.
        Vector3 a = origin + d * t0, b = origin + d * t1;
        VisitBox(Grown({Vector3::Min(a, b), Vector3::Max(a, b)}, radius), test, 0, mask);
    } else {
        // Four lanes at once: the box around each bounding sphere holds the collider's bounds.
        const Floats o[3] = {Splat(origin.x), Splat(origin.y), Splat(origin.z)};
        const Floats inverse[3] = {Splat(inv.x), Splat(inv.y), Splat(inv.z)};
        auto rayHits = [&](const Block& k, float maxT) {
            const Floats r = Load(k.r), x = Load(k.x), y = Load(k.y), z = Load(k.z);
            return RayHitsBoxes<Floats>({x - r, y - r, z - r}, {x + r, y + r, z + r}, o, inverse,
                                        Splat(maxT));
        };
        // Walk the cells the ray crosses, nearest first, and stop past the best hit.
        Vector3 p = origin + d * t0, e = origin + d * t1;
        int cx = CellCoord(p.x), cz = CellCoord(p.z);
        const int ex = CellCoord(e.x), ez = CellCoord(e.z);
        const int sx = d.x > 0 ? 1 : -1, sz = d.z > 0 ? 1 : -1;
        // Distance along the ray to the next cell border in x. With cells of 10, origin x 3, d.x
        // 0.5 and cell 0 it is (10 - 3) / 0.5 = 14, and further borders follow every 10 / 0.5 =
        // 20. A ray with almost no x part gets infinity and does not step in x.
        float tMaxX =
            std::fabs(d.x) > 1e-12f ? ((cx + (sx > 0 ? 1 : 0)) * cellSize_ - origin.x) / d.x : kInfinity;
        float tMaxZ =
            std::fabs(d.z) > 1e-12f ? ((cz + (sz > 0 ? 1 : 0)) * cellSize_ - origin.z) / d.z : kInfinity;
        const float dX = std::fabs(d.x) > 1e-12f ? cellSize_ / std::fabs(d.x) : kInfinity;
        const float dZ = std::fabs(d.z) > 1e-12f ? cellSize_ / std::fabs(d.z) : kInfinity;
        float enter = t0;
        // Steps needed to reach the last cell, plus one for the first. It ends the walk even if
        // rounding makes it pass by the end cell.
        const int64_t maxCells =
            std::abs(static_cast<int64_t>(ex) - cx) + std::abs(static_cast<int64_t>(ez) - cz) + 1;
        for (int64_t n = 0; n < maxCells; ++n) {
            // A hit nearer than best would lie in a cell the ray entered earlier. A cell entered
            // exactly at best is still searched, so that ties are settled by serial.
            if (found && !all && enter > best) break;
            if (const Cell& cell = cells_[CellIndex(cx, cz)]; cell.layers & mask.value)
                for (const Block& k : cell.blocks) {
                    unsigned near = OnLayers(k, Bits(rayHits(k, all ? t1 : best)), mask);
                    for (; near; near &= near - 1)
                        test(entries_[k.collider[std::countr_zero(near)]->proxy_]);
                }
            if (cx == ex && cz == ez) break;
            // Crosses whichever border comes first; its distance is where the ray enters the next
            // cell.
            if (tMaxX < tMaxZ) {
                enter = tMaxX;
                tMaxX += dX;
                cx += sx;
            } else {
                enter = tMaxZ;
                tMaxZ += dZ;
                cz += sz;
            }
        }
    }
    if (all) {
        // Equal distances are ordered by serial, which keeps the list the same from run to run of
        // the same query.
        std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
            return a.second.distance != b.second.distance ? a.second.distance < b.second.distance
                                                          : a.first < b.first;
        });
        for (auto& h : hits)
            all->push_back(h.second);
        return !hits.empty();
    }
    return found;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    return RayClosest(origin, direction, maxDistance, 0, mask, triggers, hit, nullptr);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    RaycastHit hit;
    return RayClosest(origin, direction, maxDistance, 0, mask, triggers, hit, nullptr);
}

// The hit argument is a dummy here, as collecting all hits does not write to it.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    RaycastHit unused;
    RayClosest(origin, direction, maxDistance, 0, mask, triggers, unused, &out);
    return out;
}

// A radius of 0 takes the ray path and gives the same result as Raycast.
bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return RayClosest(origin, direction, maxDistance, radius, mask, triggers, hit, nullptr);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                    float maxDistance, LayerMask mask,
                                                    QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    RaycastHit unused;
    RayClosest(origin, direction, maxDistance, radius, mask, triggers, unused, &out);
    return out;
}

// Builds triangles for terrain and for solids marked navigationStatic; terrain is taken without
// the mark. Spheres and capsules are replaced by the boxes around them, so the result covers
// slightly more space than the shapes do.
StaticGeometry PhysicsWorld::CollectNavigationGeometry() {
    Sync();
    std::vector<int> ids;
    for (const Live& l : live_)
        ids.push_back(l.id);
    // Removals shuffle live_, so sorting by serial keeps the output order tied to creation.
    std::sort(ids.begin(), ids.end(), [&](int a, int b) { return entries_[a].serial < entries_[b].serial; });
    StaticGeometry out;
    for (int id : ids) {
        const Collider& c = *entries_[id].collider;
        if (c.isTrigger()) continue;
        const WorldShape& s = c.shape_;
        if (s.type == ShapeType::Terrain) {
            AddHeightField(out, s.field);
            continue;
        }
        if (!c.navigationStatic) continue;
        switch (s.type) {
        case ShapeType::Box:
            AddBox(out, s.a, s.axis, s.half);
            break;
        case ShapeType::Sphere: {
            const Vector3 axis[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
            AddBox(out, s.a, axis, {s.radius, s.radius, s.radius});
            break;
        }
        case ShapeType::Capsule: {
            Vector3 along = s.b - s.a;
            float len = along.Magnitude();
            Vector3 u = len > 1e-6f ? along / len : Vector3::Up();
            // The helper must not be nearly parallel to the capsule's axis, or the cross product
            // would shrink towards zero. An upright capsule therefore uses the right axis.
            Vector3 helper = std::fabs(u.y) < 0.9f ? Vector3::Up() : Vector3::Right();
            Vector3 v = Vector3::Cross(helper, u).Normalized();
            Vector3 w = Vector3::Cross(u, v);
            const Vector3 axis[3] = {v, u, w};
            // The caps add a radius at each end: ends 1 apart with radius 0.5 give a half length
            // of 1.
            AddBox(out, (s.a + s.b) * 0.5f, axis, {s.radius, len * 0.5f + s.radius, s.radius});
            break;
        }
        case ShapeType::Terrain:
            break;
        }
    }
    return out;
}

// Takes the collider's pairs out first and reports afterwards, since handlers may change pairs_
// themselves. Pairs whose Enter was not delivered end without an Exit. References are kept because
// a handler may destroy either collider.
void PhysicsWorld::DropPairsOf(Collider& c) {
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> gone;
    std::erase_if(pairs_, [&](const Pair& p) {
        if (p.trigger != &c && p.other != &c) return false;
        if (p.entered) gone.emplace_back(Ref<Collider>(p.trigger), Ref<Collider>(p.other));
        return true;
    });
    const Log::Batch lines;
    for (auto& [t, o] : gone)
        if (t && o) Dispatch(Report::Exit, *t, *o);
}

// Tells the trigger's object about the other collider, then the other's object about the trigger.
// The second half is dropped if the first destroyed either one.
void PhysicsWorld::Dispatch(Report report, Collider& trigger, Collider& other) {
    auto notify = [report](GameObject& go, Collider& arg) {
        // Handlers may add, disable or destroy components, so the listeners are copied up front
        // and checked again just before each call.
        std::vector<Ref<Component>> listeners;
        for (const auto& c : go.components())
            if (c->isActiveAndEnabled()) listeners.emplace_back(c.get());
        Ref<Collider> argRef(arg);
        for (const Ref<Component>& ref : listeners) {
            Component* c = ref.Get();
            if (!c || !c->isActiveAndEnabled() || !argRef) continue;
            switch (report) {
            case Report::Enter:
                c->OnTriggerEnter(arg);
                break;
            case Report::Stay:
                c->OnTriggerStay(arg);
                break;
            case Report::Exit:
                c->OnTriggerExit(arg);
                break;
            }
        }
    };
    Ref<Collider> t(trigger), o(other);
    notify(trigger.gameObject(), other);
    if (t && o) notify(other.gameObject(), trigger);
}

// Cheap exclusions come before the exact shape test: the trigger itself, other triggers, pairs
// with no dynamic side, and colliders of the same hierarchy.
bool PhysicsWorld::Touching(const Entry& t, const Entry& e) const {
    if (e.collider == t.collider || e.trigger || !Finite(e.bounds)) return false;
    if (!proxies_[t.collider->proxy_].dynamic && !proxies_[e.collider->proxy_].dynamic) return false;
    if (Related(*t.collider, *e.collider)) return false;
    return ShapesOverlap(t.collider->shape_, e.collider->shape_);
}

// Tests one trigger against the colliders near it and appends unsorted pairs; the caller sorts
// them.
void PhysicsWorld::FindPairsOf(int trigger, std::vector<Pair>& out) {
    const Entry& t = entries_[trigger];
    if (!Finite(t.bounds)) return;
    VisitBox(t.bounds, [&](const Entry& e) {
        if (Touching(t, e)) out.push_back(Pair{t.collider->serial_, e.collider->serial_, t.collider, e.collider});
    });
}

// Works out the current pairs, compares them with those of the last pass and sends Enter, Stay and
// Exit. Expects Sync to have run, as it reads cached bounds and shapes. The reports are sent after
// the world's own lists are settled, so handlers can safely change colliders.
void PhysicsWorld::UpdateTriggers() {
    std::vector<Pair> now;
    if (!triggers_.empty() || !pairs_.empty()) {
        fresh_.clear();
        if (retestAllTriggers) {
            for (int tid : triggers_)
                FindPairsOf(tid, fresh_);
        } else {
            // A pair neither side of which changed stands as it was.
            now.reserve(pairs_.size());
            // The raw pointers in pairs_ are valid here because Remove drops the pairs of a
            // collider as it leaves. Order is kept, which the merge below needs.
            for (const Pair& p : pairs_)
                if (!proxies_[p.trigger->proxy_].touched && !proxies_[p.other->proxy_].touched) now.push_back(p);
            // A changed trigger is tested against everything; a changed solid collider against the triggers
            // that did not change (those find it themselves).
            for (int id : touched_) {
                const Entry& e = entries_[id];
                if (e.trigger) {
                    FindPairsOf(id, fresh_);
                } else if (Finite(e.bounds)) {
                    VisitBox(
                        e.bounds,
                        [&](const Entry& t) {
                            if (t.trigger && !proxies_[t.collider->proxy_].touched && Finite(t.bounds) &&
                                Touching(t, e))
                                fresh_.push_back(Pair{t.collider->serial_, e.collider->serial_, t.collider, e.collider});
                        },
                        kLaneTrigger);
                }
            }
        }
        std::sort(fresh_.begin(), fresh_.end());
        const size_t kept = now.size();
        now.insert(now.end(), fresh_.begin(), fresh_.end());
        // Both halves are sorted, so merging is enough to give the full order that the comparison
        // below walks.
        std::inplace_merge(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(kept), now.end());
    }
    // Cleared before handlers run, so that what they change is gathered for the next pass.
    for (int id : touched_)
        proxies_[id].touched = false;
    touched_.clear();
    if (now.empty() && pairs_.empty()) return;

    // Holds references beside the pair because an earlier report may destroy a collider named in a
    // later one.
    struct Event {
        Report report;
        Pair pair;
        Ref<Collider> trigger, other;
    };
    std::vector<Event> events;
    size_t i = 0, j = 0;
    // Walks both sorted lists together. With A and B before and B and C now, A gets Exit, B gets
    // Stay and C gets Enter.
    while (i < pairs_.size() || j < now.size()) {
        if (j == now.size() || (i < pairs_.size() && pairs_[i] < now[j])) {
            if (pairs_[i].entered)
                events.push_back({Report::Exit, pairs_[i], pairs_[i].trigger, pairs_[i].other});
            ++i;
        } else if (i == pairs_.size() || now[j] < pairs_[i]) {
            events.push_back({Report::Enter, now[j], now[j].trigger, now[j].other});
            ++j;
        } else {
            // A pair whose Enter was not delivered last time gets Enter again instead of Stay.
            now[j].entered = pairs_[i].entered;
            events.push_back(
                {now[j].entered ? Report::Stay : Report::Enter, now[j], now[j].trigger, now[j].other});
            ++i, ++j;
        }
    }
    // Replaced before the reports go out, so a handler that switches off a collider removes its
    // pairs from the new list.
    pairs_ = std::move(now);
    // A crowd meeting a trigger can make dozens of reports, each component's debug lines among them.
    const Log::Batch lines;
    for (const Event& e : events) {
        Collider* t = e.trigger.Get();
        Collider* o = e.other.Get();
        if (!t || !o) continue;
        if (e.report != Report::Exit) {
            // A report made stale by an earlier one (a collider switched off in between) is dropped.
            auto it = std::lower_bound(pairs_.begin(), pairs_.end(), e.pair);
            if (it == pairs_.end() || e.pair < *it) continue;
            // Set before dispatching: if the handler switches a collider off, DropPairsOf then
            // knows that an Exit is due.
            it->entered = true;
        }
        Dispatch(e.report, *t, *o);
    }
}

// Compacts when the adds since last time exceed both 256 and a quarter of the registered
// colliders: 400 colliders wait for 257 adds, 2000 for 501.
void PhysicsWorld::EndFrame() {
    // Cells that grew while objects were being created sit scattered among those objects; queries read
    // them faster side by side. Colliders moving from cell to cell do not scatter them much.
    if (addsSinceCompact_ > 256 && addsSinceCompact_ > live_.size() / 4) Compact();
}

// Copies the filled cells one after another into new storage while the old is still held, then
// swaps. Lanes keep their order, so queries give the same results.
void PhysicsWorld::Compact() {
    addsSinceCompact_ = 0;
    std::vector<Cell> fresh(cells_.size());
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].count > 0) {
            fresh[i].blocks.assign(cells_[i].blocks.begin(), cells_[i].blocks.end());
            fresh[i].count = cells_[i].count;
            fresh[i].layers = cells_[i].layers;
        }
    cells_.swap(fresh);
}

// Integrates the bodies from a copy of the list, so that bodies joining or leaving meanwhile do
// not disturb the loop; each is checked again before its turn.
void PhysicsWorld::FixedStep(float fixedDt) {
    const std::vector<Ref<Rigidbody>> bodies = bodies_;
    for (const Ref<Rigidbody>& ref : bodies)
        if (Rigidbody* b = ref.Get(); b && b->isActiveAndEnabled()) b->Integrate(gravity, fixedDt);
    std::erase_if(bodies_, [](const Ref<Rigidbody>& r) { return !r; });
    // The bodies have just moved, and the trigger pass reads cached shapes, so it must come after
    // this.
    Sync();
    UpdateTriggers();
}

} // namespace engine
