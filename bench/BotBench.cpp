// What the autoplayer costs a frame on the default level with 100 and 500 creatures put down around
// the player and chasing it: its look at the creatures and the loot, its decisions and its touches,
// timed apart from the frame it feeds. Goal: well under 0.1 ms a frame at 500.
#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Ai/QAIBase.h"
#include "game/Bot/AutoPlayer.h"
#include "game/Controller/QCharacterController.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/GameManager.h"
#include "game/Spawn/WaveDirector.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmFrames = 120;

void BM_AutoPlayerFrame(benchmark::State& state) {
    const int creatures = static_cast<int>(state.range(0));
    engine::Content::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path() / "content");
    engine::Time::Reset();
    engine::Random::Seed(5);
    engine::Layers::ResetToDefaults();
    engine::Input::Reset();
    engine::Scene scene("BotBench");
    {
        engine::Scene::BuildScope build(scene);
        Quarn::Level::BuildLevelFile(scene);
    }
    engine::GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    player->GetComponent<Quarn::Controller::QCharacterController>()->OpenInvincible = true;
    if (auto* director = scene.FindObjectOfType<Quarn::Spawn::WaveDirector>()) director->schedule.clear();
    const engine::Vector3 centre = player->transform().position();
    const char* kinds[] = {"Raptor", "Wolf", "Bandit", "Dilophosaurus", "Tyrannosaurus"};
    for (int i = 0; i < creatures; ++i) {
        const float a = static_cast<float>(i) * 2.39996f, r = 8.0f + static_cast<float>(i % 30);
        const engine::Vector3 at = centre + engine::Vector3{std::cos(a) * r, 0, std::sin(a) * r};
        const engine::Template* kind = scene.Templates().Find(kinds[i % 5]);
        if (!kind) {
            state.SkipWithError("the default level lacks a creature template");
            return;
        }
        engine::GameObject& c = engine::Instantiate(scene, *kind, at, engine::Quaternion::Identity());
        auto* ai = c.GetComponent<Quarn::Ai::QAIBase>();
        ai->InitAi(at);
        ai->SetTarget(player, Quarn::Ai::AIMission::AttackToTarget);
    }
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
