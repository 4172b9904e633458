// What the autoplayer costs a frame on the default level with 100 and 500 creatures put down around
// the player and chasing it: its look at the creatures and the loot, its decisions and its touches,
// timed apart from the frame it feeds. Goal: well under 0.1 ms a frame at 500.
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
    auto frame = [&] {
        engine::Input::BeginFrame();
        // The world brings its moved colliders up to date on the frame's first query, whoever asks it.
        world.OverlapSphere({0, -1000, 0}, 0.01f, none);
        const auto start = std::chrono::steady_clock::now();
        bot.Feed(&scene);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        scene.Step(kFrame);
        return seconds;
    };
    for (int i = 0; i < kWarmFrames; ++i)
        frame();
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
    engine::Input::Reset();
}
BENCHMARK(BM_AutoPlayerFrame)
    ->Arg(100)
    ->Arg(500)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
