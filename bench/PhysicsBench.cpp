// Collision queries on one scene of 5,000 spheres over 200 × 200 m, answered three ways: our grid world,
// a plain loop over every collider, and Bullet's btCollisionWorld (DBVT broadphase, exact narrowphase).
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using engine::Vector3;

constexpr int kColliders = 5000;
constexpr float kHalfSide = 100;
constexpr float kSphereRadius = 0.5f;
// Spheres touch when centres are within 4.5 + 0.5 = 5 m: 78.5 m² at 5000 / 40,000 = 0.125 spheres
// per m² gives about 9.8, a little less once heights differ.
constexpr float kOverlapRadius = 4.5f; // finds about 10 on average
constexpr float kRayLength = 50;
// Must stay a power of two: the benchmarks wrap their index with & (kQueries - 1), so 1024 & 1023
// returns to 0.
constexpr int kQueries = 1024;

struct Ray {
    Vector3 origin, direction;
};

// The shared scene, built once.
struct Workload {
    std::vector<Vector3> centres;
    std::vector<Vector3> overlapCentres;
    std::vector<Ray> rays;

    std::unique_ptr<engine::Scene> scene;
    // Points at the scene's own service, so it is usable only while the scene above lives.
    engine::PhysicsWorld* world = nullptr;

    // Declared before the dispatcher, whose initialiser takes its address; members are constructed
    // in declaration order.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btCollisionWorld> bullet;
    // One shape serves all 5,000 Bullet objects, since they differ only in their transforms.
    btSphereShape sphereShape{kSphereRadius};
    btSphereShape queryShape{kOverlapRadius};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCollisionObject queryObject;

    Workload() {
        // The fixed seed repeats the same layout and queries from run to run. Braced lists
        // evaluate left to right, so the order of the draws is fixed too; adding or moving a draw
        // changes everything after it.
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> xz(-kHalfSide, kHalfSide), y(0, 3), angle(0, 2 * engine::kPi);
        for (int i = 0; i < kColliders; ++i)
            centres.push_back({xz(rng), y(rng), xz(rng)});
        for (int i = 0; i < kQueries; ++i) {
            // Scaling to ±95 m keeps the 5 m reach inside the ±100 m field, so queries don't lose
            // results at the border.
            overlapCentres.push_back({xz(rng) * 0.95f, y(rng), xz(rng) * 0.95f});
            float a = angle(rng);
            // The sine and cosine make a horizontal direction of unit length, which the
            // hand-written ray test relies on. At height 1.5 only spheres centred between 1 and 2
            // m can be hit.
            rays.push_back({{xz(rng) * 0.75f, 1.5f, xz(rng) * 0.75f}, {std::sin(a), 0, std::cos(a)}});
        }

        engine::Time::Reset();
        scene = std::make_unique<engine::Scene>("PhysicsBench");
        world = &scene->Service<engine::PhysicsWorld>();
        for (const Vector3& c : centres) {
            engine::GameObject& go = scene->CreateObject("sphere");
            go.transform().SetPosition(c);
            go.AddComponent<engine::SphereCollider>().SetRadius(kSphereRadius);
        }
        scene->Step(1 / 60.0f);

        bullet = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &config);
        for (const Vector3& c : centres) {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(&sphereShape);
            btTransform t;
            t.setIdentity();
            t.setOrigin({c.x, c.y, c.z});
            obj->setWorldTransform(t);
            // Bullet keeps the raw pointer and takes the object's bounds from its current
            // transform, so the transform is set first. The vector then owns the object, whose
            // heap address stays put as the vector grows.
            bullet->addCollisionObject(obj.get());
            objects.push_back(std::move(obj));
        }
        bullet->updateAabbs();
        // The query sphere is never added to the Bullet world; contactTest takes it as an outside
        // object, so it can't turn up among the results of other queries.
        queryObject.setCollisionShape(&queryShape);
    }
};

// The first benchmark to call this pays for the construction, ahead of its timed loop; later ones
// get the same instance, so whatever they change in it must be put back.
Workload& Shared() {
    static Workload w;
    return w;
}

// --- sphere overlap ---------------------------------------------------------------------------------

void BM_OverlapSphere_Grid(benchmark::State& state) {
    Workload& w = Shared();
    std::vector<engine::Collider*> found;
    size_t i = 0, total = 0;
    for (auto _ : state) {
        total += w.world->OverlapSphere(w.overlapCentres[i++ & (kQueries - 1)], kOverlapRadius, found);
        benchmark::DoNotOptimize(found.data());
    }
    // Average matches per query. The grid, loop and Bullet versions walk the same query list, so
    // similar values show that they did the same work.
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere_Grid);

void BM_OverlapSphere_Loop(benchmark::State& state) {
    Workload& w = Shared();
    std::vector<int> found;
    size_t i = 0, total = 0;
    // Squared so that the loop needs no square root: (4.5 + 0.5)² = 25, and spheres that just
    // touch count as found.
    const float reach = (kOverlapRadius + kSphereRadius) * (kOverlapRadius + kSphereRadius);
    for (auto _ : state) {
        Vector3 q = w.overlapCentres[i++ & (kQueries - 1)];
        found.clear();
        for (int k = 0; k < kColliders; ++k)
            if ((w.centres[k] - q).SqrMagnitude() <= reach) found.push_back(k);
        total += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere_Loop);

// Counts distinct objects from Bullet's contact reports. Only consecutive reports of the same
// object are merged, and `query` must be set before contactTest so that the other side of each
// pair can be told apart.
struct CountContacts : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* last = nullptr;
    int count = 0;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // One report per touching object (a sphere pair yields a single point).
        const btCollisionObject* other =
            a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject();
        if (other != last) ++count, last = other;
        return 0;
    }
    const btCollisionObject* query = nullptr;
};

void BM_OverlapSphere_Bullet(benchmark::State& state) {
    Workload& w = Shared();
    size_t i = 0, total = 0;
    for (auto _ : state) {
        Vector3 q = w.overlapCentres[i++ & (kQueries - 1)];
        btTransform t;
        t.setIdentity();
        t.setOrigin({q.x, q.y, q.z});
        w.queryObject.setWorldTransform(t);
        // A fresh callback per query starts the count at zero and forgets the last object of the
        // previous query.
        CountContacts cb;
        cb.query = &w.queryObject;
        w.bullet->contactTest(&w.queryObject, cb);
        total += static_cast<size_t>(cb.count);
    }
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere_Bullet);

// --- 50 m ray, nearest hit --------------------------------------------------------------------------

void BM_Raycast50_Grid(benchmark::State& state) {
    Workload& w = Shared();
    engine::RaycastHit hit;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = w.rays[i++ & (kQueries - 1)];
        hits += w.world->Raycast(r.origin, r.direction, hit, kRayLength);
        benchmark::DoNotOptimize(hit.distance);
    }
    // Share of rays that hit something, comparable across the three ray benchmarks because they
    // cycle through the same rays.
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast50_Grid);

void BM_Raycast50_Loop(benchmark::State& state) {
    Workload& w = Shared();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = w.rays[i++ & (kQueries - 1)];
        // Starting at the ray's length rejects hits at 50 m or beyond; each nearer hit then
        // tightens the limit.
        float best = kRayLength;
        bool found = false;
        for (int k = 0; k < kColliders; ++k) {
            Vector3 m = r.origin - w.centres[k];
            float b = Vector3::Dot(m, r.direction);
            // With a unit direction, the distance t to the sphere's surface solves t² + 2bt + c =
            // 0. A sphere 10 m straight ahead gives b = -10, c = 99.75, disc = 0.25 and t = 10 -
            // 0.5 = 9.5.
            float c = Vector3::Dot(m, m) - kSphereRadius * kSphereRadius;
            // The origin is outside the sphere and the ray points away from it, so both roots
            // would be negative.
            if (c > 0 && b > 0) continue;
            float disc = b * b - c;
            if (disc < 0) continue;
            float t = -b - std::sqrt(disc);
            // The smaller root is the entry point. It is negative when the ray starts inside a
            // sphere, so such a sphere isn't counted.
            if (t >= 0 && t < best) best = t, found = true;
        }
        hits += found;
        benchmark::DoNotOptimize(best);
    }
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast50_Loop);

void BM_Raycast50_Bullet(benchmark::State& state) {
    Workload& w = Shared();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = w.rays[i++ & (kQueries - 1)];
        btVector3 from{r.origin.x, r.origin.y, r.origin.z};
        // Bullet casts between two points, so the length goes into the end point, and the closest
        // hit comes back as a fraction of it: 0.5 means 25 m.
        Vector3 e = r.origin + r.direction * kRayLength;
        btVector3 to{e.x, e.y, e.z};
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        w.bullet->rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast50_Bullet);

// What a query costs when something moved since the last one: every collider's transform is checked
// before the query runs.
void BM_OverlapSphereAfterAMove_Grid(benchmark::State& state) {
    Workload& w = Shared();
    std::vector<engine::Collider*> found;
    engine::Transform& mover = w.scene->Roots().front()->gameObject().transform();
    const Vector3 home = mover.position();
    size_t i = 0;
    for (auto _ : state) {
        // Alternates between home and 1 mm above it, so from the second iteration on the position
        // differs from the previous one before each query.
        mover.SetPosition(home + Vector3{0, 0.001f * static_cast<float>(i & 1), 0});
        w.world->OverlapSphere(w.overlapCentres[i++ & (kQueries - 1)], kOverlapRadius, found);
        benchmark::DoNotOptimize(found.data());
    }
    // The scene is shared, so the moved object goes back to where the other benchmarks expect it.
    mover.SetPosition(home);
}
BENCHMARK(BM_OverlapSphereAfterAMove_Grid);

} // namespace
