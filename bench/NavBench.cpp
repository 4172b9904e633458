// Hordes chasing one moving target over a 200 × 200 m level with 40 obstacles: our agents (shared
// distance maps, spatial-hash separation) beside DetourCrowd on the same mesh, and the mesh build.
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/FlowField.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWorld.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// DetourCrowd re-targets as often as our maps refresh.
constexpr int kRetargetFrames = 15;
// Every chase is timed over the same ten seconds of play, so that the hordes compared stand alike.
constexpr int kTimedFrames = 600;

// Per-frame bookkeeping shared by both benchmarks: the slowest frame, and how close the horde got.
struct FrameStats {
    double worst = 0;
    void Time(const std::function<void()>& frame) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The share of bodies (radius 0.5) that another overlaps by more than a fifth of a width.
    static double Overlapping(const std::vector<engine::Vector3>& p) {
        int count = 0;
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = 0; j < p.size(); ++j)
                if (i != j && engine::Vector3::Distance(p[i], p[j]) < 0.8f) {
                    ++count;
                    break;
                }
        return static_cast<double>(count) / static_cast<double>(p.size());
    }
    void Report(benchmark::State& state, const std::vector<engine::Vector3>& positions,
                engine::Vector3 target) const {
        const int count = static_cast<int>(positions.size());
        double meanDistance = 0;
        for (const engine::Vector3& p : positions)
            meanDistance += engine::Vector3::Distance(p, target) / count;
        state.counters["per_agent"] =
            benchmark::Counter(static_cast<double>(count),
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["worst_frame_ms"] = worst;
        state.counters["mean_distance_m"] = meanDistance;
        state.counters["overlapping"] = Overlapping(positions);
    }
};

float Hills(float x, float z) {
    return 1.2f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 0.4f * std::sin(z * 0.13f);
}

// The default-sized level's ground and static solids: rolling ground, 10 rocks or walls and 10 tanks,
// placed by `rng`.
engine::NavBuildInput LevelGeometry(std::mt19937& rng) {
    engine::NavBuildInput in;
    in.areaMin = {-100, -100};
    in.areaMax = {100, 100};
    in.height = Hills;
    std::uniform_real_distribution<float> spot(-85, 85), size(1.5f, 5), turn(0, 180);
    for (int i = 0; i < 10; ++i) {
        float x = spot(rng), z = spot(rng);
        in.boxes.push_back({{x, Hills(x, z) + 1.5f, z},
                            {size(rng), 2.5f, size(rng) * 0.5f},
                            engine::Quaternion::Euler(0, turn(rng), 0)});
        float cx = spot(rng), cz = spot(rng);
        in.cylinders.push_back({{cx, Hills(cx, cz) - 0.5f, cz}, size(rng) * 0.6f, 3});
    }
    return in;
}

// The default-sized level: its geometry, and 20 buildings carved at run time.
void BuildLevel(engine::NavWorld& world) {
    std::mt19937 rng(7);
    world.Build(LevelGeometry(rng));
    std::uniform_real_distribution<float> spot(-85, 85), size(1.5f, 5), turn(0, 180);
    for (int i = 0; i < 20; ++i) {
        float x = spot(rng), z = spot(rng);
        world.AddBoxObstacle({x, Hills(x, z) + 1.5f, z}, {size(rng), 2, size(rng)}, turn(rng));
    }
    world.FlushObstacles();
}

engine::Vector3 TargetAt(int frame) {
    // The player runs circles of 30 m round the middle at 5 m/s.
    const float a = static_cast<float>(frame) * kFrame * 5.0f / 30.0f;
    const float x = 30 * std::cos(a), z = 30 * std::sin(a);
    return {x, Hills(x, z), z};
}

std::vector<engine::Vector3> SpawnPoints(const engine::NavWorld& world, int count) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> angle(0, 6.2831853f), radius(40, 95);
    std::vector<engine::Vector3> out;
    while (static_cast<int>(out.size()) < count) {
        const float a = angle(rng), r = radius(rng);
        const float x = std::clamp(r * std::cos(a), -98.0f, 98.0f),
                    z = std::clamp(r * std::sin(a), -98.0f, 98.0f);
        engine::NavMeshHit hit;
        if (world.SamplePosition({x, Hills(x, z), z}, 1.0f, hit)) out.push_back(hit.position);
    }
    return out;
}

void BM_NavMeshBuild(benchmark::State& state) {
    for (auto _ : state) {
        engine::Scene scene;
        BuildLevel(scene.Service<engine::NavWorld>());
        benchmark::DoNotOptimize(scene.Service<engine::NavWorld>().Mesh().DetourMesh());
    }
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The level's mesh alone, built from its geometry (argument 0) or read back from the tiles a first build
// baked (argument 1), as a game's start-up makes it the first time and every time after.
void BM_NavMeshFromBake(benchmark::State& state) {
    std::mt19937 rng(7);
    const engine::NavBuildInput in = LevelGeometry(rng);
    const bool baked = state.range(0) != 0;
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("holdout-bench-" + std::to_string(getpid()) + ".bake");
    if (baked) {
        engine::NavMesh first;
        first.SetBakeFile(file);
        first.Build(in);
    }
    for (auto _ : state) {
        engine::NavMesh mesh;
        if (baked) mesh.SetBakeFile(file);
        mesh.Build(in);
        if (mesh.BuiltFromBake() != baked) state.SkipWithError("the bake was not read back");
        benchmark::DoNotOptimize(mesh.DetourMesh());
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_NavMeshFromBake)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// A building placed and taken back: its obstacle component enabled, then its object deactivated, each
// change carved into the mesh (its tiles and the horde grid under them) at once.
void BM_ObstacleAddRemove(benchmark::State& state) {
    engine::Scene scene;
    engine::NavWorld& world = scene.Service<engine::NavWorld>();
    BuildLevel(world);
    engine::GameObject& building = scene.CreateObject("building");
    building.transform().SetPosition({12, Hills(12, 18), 18});
    auto& obstacle = building.AddComponent<engine::NavObstacle>();
    obstacle.center = {0, 1.5f, 0};
    obstacle.size = {4, 3, 4};
    world.FlushObstacles();
    for (auto _ : state) {
        building.SetActive(false);
        world.FlushObstacles();
        building.SetActive(true);
        world.FlushObstacles();
    }
    // Two changes per iteration: items per second is changes per second.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ObstacleAddRemove)->Unit(benchmark::kMillisecond);

void BM_HordeChase(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    engine::NavWorld& world = scene.Service<engine::NavWorld>();
    BuildLevel(world);
    const int count = static_cast<int>(state.range(0));
    std::vector<engine::NavAgent*> agents;
    for (const engine::Vector3& p : SpawnPoints(world, count)) {
        engine::GameObject& go = scene.CreateObject("creature");
        go.transform().SetPosition(p);
        agents.push_back(&go.AddComponent<engine::NavAgent>());
    }
    int frame = 0;
    auto step = [&] {
        const engine::Vector3 target = TargetAt(frame++);
        for (engine::NavAgent* a : agents)
            a->SetDestination(target);
        scene.Step(kFrame);
    };
    for (int i = 0, n = static_cast<int>(state.range(1)) * 60; i < n; ++i)
        step();
    FrameStats stats;
    for (auto _ : state)
        stats.Time(step);
    std::vector<engine::Vector3> positions;
    for (engine::NavAgent* a : agents)
        positions.push_back(a->transform().position());
    stats.Report(state, positions, TargetAt(frame));
    state.counters["shared_maps"] = world.FieldCount();
}
// Second argument: seconds of chase before timing (2: the horde still spread; 30: packed round the player).
BENCHMARK(BM_HordeChase)
    ->ArgNames({"agents", "after_s"})
    ->Args({100, 2})
    ->Args({1000, 2})
    ->Args({100, 30})
    ->Args({1000, 30})
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);

void BM_DetourCrowdChase(benchmark::State& state) {
    engine::Scene scene;
    engine::NavWorld& world = scene.Service<engine::NavWorld>();
    BuildLevel(world);
    const int count = static_cast<int>(state.range(0));
    const bool avoidance = state.range(1) != 0;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(count, 0.5f, world.Mesh().DetourMesh());
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.collisionQueryRange = params.radius * 12.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_SEPARATION | (avoidance ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
    params.obstacleAvoidanceType = 3;
    for (const engine::Vector3& p : SpawnPoints(world, count))
        crowd->addAgent(&p.x, &params);
    const float extents[3] = {2, 4, 2};
    int frame = 0;
    auto step = [&] {
        const engine::Vector3 target = TargetAt(frame);
        if (frame % kRetargetFrames == 0) {
            dtPolyRef ref = 0;
            float nearest[3];
            crowd->getNavMeshQuery()->findNearestPoly(&target.x, extents, crowd->getFilter(0), &ref, nearest);
            for (int i = 0; i < count; ++i)
                crowd->requestMoveTarget(i, ref, nearest);
        }
        crowd->update(kFrame, nullptr);
        ++frame;
    };
    for (int i = 0, n = static_cast<int>(state.range(2)) * 60; i < n; ++i)
        step();
    FrameStats stats;
    for (auto _ : state)
        stats.Time(step);
    std::vector<engine::Vector3> positions;
    for (int i = 0; i < count; ++i) {
        const float* p = crowd->getAgent(i)->npos;
        positions.push_back({p[0], p[1], p[2]});
    }
    stats.Report(state, positions, TargetAt(frame));
}
BENCHMARK(BM_DetourCrowdChase)
    ->ArgNames({"agents", "avoidance", "after_s"})
    ->Args({100, 1, 2})
    ->Args({1000, 1, 2})
    ->Args({1000, 0, 2})
    ->Args({100, 1, 30})
    ->Args({1000, 1, 30})
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);

// One horde's distance map made again and again toward a target that moves a metre each time, as a
// chase or a change of target remakes it: the start of each map (on the frame the target moves) and
// the cost of each cell expanded (spread over the frames after).
void BM_DistanceMapRemake(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    engine::NavWorld& world = scene.Service<engine::NavWorld>();
    BuildLevel(world);
    const engine::NavGrid& grid = world.Grid();
    std::vector<int> needed;
    for (const engine::Vector3& p : SpawnPoints(world, static_cast<int>(state.range(0))))
        needed.push_back(grid.CellOf(p.x, p.z));
    engine::FlowField field;
    field.Prepare(grid);
    using Clock = std::chrono::steady_clock;
    double beginUs = 0, sweepUs = 0;
    int64_t expanded = 0, maps = 0;
    for (auto _ : state) {
        const engine::Vector3 target = TargetAt(static_cast<int>(maps) * 12);
        const auto t0 = Clock::now();
        field.Begin(grid, target.XZ(), needed, 4.0f);
        const auto t1 = Clock::now();
        while (field.Computing())
            expanded += field.Advance(grid, 6000);
        beginUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        sweepUs += std::chrono::duration<double, std::micro>(Clock::now() - t1).count();
        ++maps;
    }
    state.counters["begin_us"] = beginUs / static_cast<double>(maps);
    state.counters["ns_per_cell"] = sweepUs * 1000.0 / static_cast<double>(std::max<int64_t>(expanded, 1));
    state.counters["cells_per_map"] = static_cast<double>(expanded) / static_cast<double>(maps);
}
BENCHMARK(BM_DistanceMapRemake)->Arg(100)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
