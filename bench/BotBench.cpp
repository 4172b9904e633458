// What the autoplayer costs a frame on the default level with 100, 500 and 1,000 creatures put down around
// the player and chasing it: its look at the creatures and the loot, its decisions and its touches,
// timed apart from the frame it feeds (whose mean is reported beside it as frame_ms). Goals: well under
// 0.1 ms a frame at 500; the cost per creature at 1,000 no more than 1.5 times that at 100.
#include "bench/LevelHorde.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Ai/QAIBase.h"
#include "game/Bot/AutoPlayer.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmFrames = 120;

void BM_AutoPlayerFrame(benchmark::State& state) {
    const int creatures = static_cast<int>(state.range(0));
    engine::Input::Reset();
    bench_support::LevelHorde horde("BotBench", creatures, 8.0f, 5);
    if (horde.placed != creatures) {
        state.SkipWithError("the default level lacks a creature template");
        return;
    }
    engine::Scene& scene = horde.scene;
    engine::GameObject* player = horde.player;
    Quarn::Bot::AutoPlayer bot;
    engine::PhysicsWorld& world = scene.Service<engine::PhysicsWorld>();
    std::vector<engine::Collider*> none;
    double stepSeconds = 0;
    auto frame = [&] {
        engine::Input::BeginFrame();
        // The world brings its moved colliders up to date on the frame's first query, whoever asks it.
        world.OverlapSphere({0, -1000, 0}, 0.01f, none);
        const auto start = std::chrono::steady_clock::now();
        bot.Feed(&scene);
        const auto fed = std::chrono::steady_clock::now();
        scene.Step(kFrame);
        stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - fed).count();
        return std::chrono::duration<double>(fed - start).count();
    };
    for (int i = 0; i < kWarmFrames; ++i)
        frame();
    stepSeconds = 0;
    double worst = 0;
    for (auto _ : state) {
        const double seconds = frame();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    int near = 0;
    for (const Quarn::Ai::QAIBase* ai : scene.FindObjectsOfType<Quarn::Ai::QAIBase>())
        near += engine::Vector3::Distance(ai->transform().position(), player->transform().position()) < 12;
    state.counters["within_12m"] = near;
    state.counters["worst_frame_us"] = worst * 1e6;
    state.counters["frame_ms"] = stepSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["per_creature"] =
        benchmark::Counter(static_cast<double>(creatures),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::Input::Reset();
}
BENCHMARK(BM_AutoPlayerFrame)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
