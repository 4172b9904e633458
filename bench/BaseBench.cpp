// The base on the default level with a horde around it. Goals:
// - 50 towers among 1,000 creatures: the towers' own work under 0.3 ms per frame on average and no
//   frame of it above 1 ms, the frames on which every tower searches included (BM_TowersAmongCreatures).
// - A building's navigation obstacle in or out: under 2 ms (BM_BuildingObstacle); a building placed
//   mid-wave gives no frame above twice the average (BM_WaveWithBase's worst_frame_ms against its mean).
// - The whole wave frame with 50 buildings and 1,000 creatures under 5 ms, the cost per creature at
//   1,000 at most 1.5 times that at 100 (BM_WaveWithBase/100/0 against /1000/0); the peer is
//   BM_WaveOnTheDefaultLevel, the same horde without a base.
#include "bench/LevelHorde.h"
#include "engine/core/Time.h"
#include "engine/nav/NavWorld.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Building/TowerBuilding.h"
#include "game/Manager/BuildingManager.h"
#include "game/Resource/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmFrames = 120;

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }
// The calling thread's own time in ms: on a shared machine a frame's wall time also counts the
// moments the thread was put aside for another, which says nothing about the frame.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The horde, kept alive so that the towers always have targets, and a base of 50 buildings around the
// player: 30 towers of the three kinds, then walls, and support buildings.
struct BaseWave {
    bench_support::LevelHorde horde;
    std::vector<Quarn::Building::TowerBuilding*> towers;

    BaseWave(int creatures, int towerCount, int buildingCount, bool unbreakable = false)
        : horde("BaseBench", creatures, 14.0f, 11) {
        // The building manager starts with an empty list: it must have started before anything is built.
        horde.scene.Step(kFrame);
        for (Quarn::Ai::QAIBase* ai : horde.scene.FindObjectsOfType<Quarn::Ai::QAIBase>())
            ai->MaxHealth = ai->CurHealth = 1e7f;
        auto* stocks = Quarn::Manager::ResourceManager::_Instance;
        auto& manager = *Quarn::Manager::BuildingManager::_Instance;
        const auto& catalogue = horde.scene.Service<Quarn::Building::BuildingCatalogue>();
        const char* towerKinds[] = {"GunTower", "CannonTower", "LaserTower"};
        const char* others[] = {"Wall", "House", "Generator", "GoldMine", "LumberMill", "MedicalStation"};
        const engine::Vector3 centre = horde.player->transform().position();
        for (int i = 0; i < buildingCount; ++i) {
            stocks->PlayeGold = 1e6f;
            stocks->PlayeWood = 1e5f;
            stocks->PlayePower = 1e5f;
            const bool tower = i < towerCount;
            const char* kind = tower ? towerKinds[i % 3] : others[i % 6];
            const float a = float(i) * 0.7853982f / 2, r = 5.0f + 2.0f * float(i / 8);
            const engine::Vector3 at = centre + engine::Vector3{std::cos(a) * r, 0, std::sin(a) * r};
            // The kinds' own limits are the screens' business; the benchmark takes what the pools allow.
            if (!manager.Building(at, *catalogue.Data(kind), 0, {0, a * 57.3f, 0})) continue;
            if (unbreakable) manager.LastBuilt()->CurHealth = 1e7f;
            if (auto* t = dynamic_cast<Quarn::Building::TowerBuilding*>(manager.LastBuilt())) towers.push_back(t);
        }
        horde.scene.Service<engine::NavWorld>().FlushObstacles();
    }
};

// The towers' steps are taken out of the scene's update and timed on their own, every frame, for ten
// seconds: ten rounds of searches.
void BM_TowersAmongCreatures(benchmark::State& state) {
    BaseWave wave(static_cast<int>(state.range(0)), 50, 50);
    for (auto* t : wave.towers) t->SetEnabled(false);
    auto frame = [&] {
        wave.horde.scene.Step(kFrame);
        const auto start = Clock::now();
        for (auto* t : wave.towers) t->TowerStep();
        return Ms(start);
    };
    for (int i = 0; i < kWarmFrames; ++i) frame();
    double worst = 0, total = 0, searchWorst = 0, everySearchWorst = 0;
    int frames = 0;
    for (auto _ : state) {
        const bool search = engine::Time::FrameCount() % 60 == 59;
        const double ms = frame();
        // Towers that hold a target do not search; this is what a frame costs when all 50 do.
        if (search) {
            const auto start = Clock::now();
            for (auto* t : wave.towers) t->CheckEnemy();
            everySearchWorst = std::max(everySearchWorst, Ms(start));
        }
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
        if (search) searchWorst = std::max(searchWorst, ms);
        total += ms;
        ++frames;
    }
    int targeting = 0;
    for (auto* t : wave.towers) targeting += t->Target ? 1 : 0;
    state.counters["towers"] = double(wave.towers.size());
    state.counters["targeting"] = targeting;
    state.counters["mean_ms"] = total / std::max(frames, 1);
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_search_frame_ms"] = searchWorst;
    state.counters["worst_all_search_ms"] = everySearchWorst;
}
BENCHMARK(BM_TowersAmongCreatures)->Arg(1000)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole frame of a wave against a base of 50 buildings; half-way a wall is placed, carved and
// taken back again, so the worst frame shows what a building mid-wave costs.
void BM_WaveWithBase(benchmark::State& state) {
    const int creatures = static_cast<int>(state.range(0));
    BaseWave wave(creatures, 30, 50, state.range(1) != 0);
    auto& manager = *Quarn::Manager::BuildingManager::_Instance;
    const auto* wall = wave.horde.scene.Service<Quarn::Building::BuildingCatalogue>().Data("Wall");
    for (int i = 0; i < kWarmFrames; ++i) wave.horde.scene.Step(kFrame);
    double worst = 0, total = 0, placedFrame = 0, takenBackFrame = 0, buildingWorst = 0;
    double cpuTotal = 0, cpuPlaced = 0, cpuBuildingWorst = 0;
    int frames = 0;
    // A building's navigation work spreads over the frames after it comes and after it goes.
    auto afterBuilding = [](int frame) { return (frame >= 300 && frame < 340) || (frame >= 450 && frame < 490); };
    for (auto _ : state) {
        if (frames == 300) {
            Quarn::Manager::ResourceManager::_Instance->PlayeWood = 1000;
            manager.Building(wave.horde.player->transform().position() + engine::Vector3{3, 0, -3}, *wall, 0, {});
        }
        if (frames == 450)
            if (auto* b = manager.LastBuilt()) b->ReBackBuilding();
        const auto start = Clock::now();
        const double cpuStart = ThreadMs();
        wave.horde.scene.Step(kFrame);
        const double ms = Ms(start);
        const double cpu = ThreadMs() - cpuStart;
        if (frames == 300) placedFrame = ms;
        if (frames == 450) takenBackFrame = ms;
        if (frames == 300 || frames == 450) cpuPlaced = std::max(cpuPlaced, cpu);
        worst = std::max(worst, ms);
        if (afterBuilding(frames)) {
            buildingWorst = std::max(buildingWorst, ms);
            cpuBuildingWorst = std::max(cpuBuildingWorst, cpu);
        }
        total += ms;
        cpuTotal += cpu;
        ++frames;
    }
    state.counters["placed_frame_ms"] = placedFrame;
    state.counters["taken_back_frame_ms"] = takenBackFrame;
    state.counters["per_creature"] = benchmark::Counter(
        static_cast<double>(creatures), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const double mean = total / std::max(frames, 1);
    state.counters["mean_ms"] = mean;
    state.counters["worst_frame_ms"] = worst;
    // The goal: the frames of placing and taking back at most twice the average.
    state.counters["placed_over_mean"] = std::max(placedFrame, takenBackFrame) / std::max(mean, 1e-9);
    state.counters["worst_over_mean"] = worst / std::max(mean, 1e-9);
    // The worst of the forty frames after the building comes and after it goes, against the mean.
    state.counters["building_frames_over_mean"] = buildingWorst / std::max(mean, 1e-9);
    // The same two against the frame loop's own time, free of the moments it was put aside.
    const double cpuMean = cpuTotal / std::max(frames, 1);
    state.counters["cpu_mean_ms"] = cpuMean;
    state.counters["cpu_placed_over_mean"] = cpuPlaced / std::max(cpuMean, 1e-9);
    state.counters["cpu_building_frames_over_mean"] = cpuBuildingWorst / std::max(cpuMean, 1e-9);
    state.counters["buildings"] = double(manager.buildings.size());
}
// Second argument 1: the buildings never fall, so no obstacle comes out mid-wave.
BENCHMARK(BM_WaveWithBase)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// Carving one wall's obstacle into the mesh and taking it out again, each timed with the tiles it
// touches rebuilt at once.
void BM_BuildingObstacle(benchmark::State& state) {
    BaseWave wave(0, 0, 0);
    auto& manager = *Quarn::Manager::BuildingManager::_Instance;
    const auto* wall = wave.horde.scene.Service<Quarn::Building::BuildingCatalogue>().Data("Wall");
    auto& nav = wave.horde.scene.Service<engine::NavWorld>();
    const engine::Vector3 at = wave.horde.player->transform().position() + engine::Vector3{6, 0, 6};
    double worstAdd = 0, worstRemove = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Quarn::Manager::ResourceManager::_Instance->PlayeWood = 1000;
        manager.Building(at, *wall, 0, {});
        Quarn::Building::Building* b = manager.LastBuilt();
        wave.horde.scene.Step(kFrame);
        state.ResumeTiming();
        auto start = Clock::now();
        nav.FlushObstacles();
        worstAdd = std::max(worstAdd, Ms(start));
        start = Clock::now();
        b->RemoveNavObstacle();
        nav.FlushObstacles();
        worstRemove = std::max(worstRemove, Ms(start));
        state.PauseTiming();
        b->ReBackBuilding();
        state.ResumeTiming();
    }
    state.counters["worst_add_ms"] = worstAdd;
    state.counters["worst_remove_ms"] = worstRemove;
}
BENCHMARK(BM_BuildingObstacle)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
