// One frame of a horde chasing the player: 100, 500 and 1,000 creatures from content (raptors, wolves,
// bandits and dilophosaurs) with their behaviour trees, agents, animators, navigation and physics
// queries, over a 200 × 200 m field while the player walks a circle. Goal: 1,000 under 4 ms per frame,
// and the cost per creature at 1,000 no more than 1.5 times that at 100.
// The same on the default level itself: its terrain, props, navigation mesh, HUD, pools and the
// player's automatic shooter, with the wave schedule stopped and the horde put down around the player.
#include "bench/LevelHorde.h"
#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/CharacterController.h"
#include "game/Ai/Creatures.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Factions/FactionsManager.h"
#include "game/Manager/GameManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmFrames = 240;

using Quarn::Ai::QAIBase;
using Quarn::Factions::Factions;

struct Chase {
    engine::Scene scene{"AiBench"};
    engine::GameObject* player = nullptr;
    float angle = 0;

    explicit Chase(int creatures) {
        engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
        engine::Time::Reset();
        engine::Random::Seed(11);
        engine::Layers::ResetToDefaults();
        engine::Layers::SetName(8, "Player");
        engine::Layers::SetName(9, "Enemy");
        engine::Layers::SetName(10, "Companion");
        engine::Layers::SetName(11, "PlayerBuilding");
        auto layer = [](const char* name) {
            return engine::LayerMask::Of(engine::Layers::NameToLayer(name));
        };

        engine::NavBuildInput field;
        field.areaMin = {-100, -100};
        field.areaMax = {100, 100};
        field.height = [](float x, float z) { return std::sin(x * 0.05f) * std::cos(z * 0.04f) * 1.5f; };
        field.sampleSpacing = 2;
        scene.Service<engine::NavWorld>().Build(field);

        engine::Scene::BuildScope build(scene);
        auto& factions =
            scene.CreateObject("FactionsManager").AddComponent<Quarn::Factions::FactionsManager>();
        factions.AllFactions = {
            {Factions::Enemy, "Enemy", layer("Player") | layer("Companion") | layer("PlayerBuilding"),
             layer("Enemy")},
            {Factions::Companion, "Companion", layer("Enemy"), layer("Player")},
        };
        auto& game = scene.CreateObject("GameManager").AddComponent<Quarn::Manager::GameManager>();

        player = &scene.CreateObject("Player");
        player->SetLayer(engine::Layers::NameToLayer("Player"));
        player->AddComponent<engine::CharacterController>();
        auto& vitals = player->AddComponent<Quarn::Controller::QCharacterController>();
        vitals.OpenInvincible = true; // the horde keeps biting; the chase must not end
        game.SetPlayer(player);

        Quarn::Ai::LoadCreatures(
            scene,
            engine::JsonNode(nlohmann::json::array({"creatures/raptor.json", "creatures/wolf.json",
                                                    "creatures/bandit.json", "creatures/dilophosaurus.json"}),
                             "bench"));
        const char* kinds[] = {"Raptor", "Wolf", "Bandit", "Dilophosaurus"};
        for (int i = 0; i < creatures; ++i) {
            const float a = static_cast<float>(i) * 2.39996f, r = 35.0f + static_cast<float>(i % 40);
            const engine::Vector3 at{std::cos(a) * r, 0, std::sin(a) * r};
            engine::GameObject& c = engine::Instantiate(scene, *scene.Templates().Find(kinds[i % 4]), at,
                                                        engine::Quaternion::Identity());
            auto* ai = c.GetComponent<QAIBase>();
            ai->InitAi(at);
            ai->SetTarget(player, Quarn::Ai::AIMission::AttackToTarget);
        }
    }

    void Frame() {
        angle += 0.25f * kFrame;
        player->transform().SetPosition({std::cos(angle) * 20.0f, 0, std::sin(angle) * 20.0f});
        scene.Step(kFrame);
    }
};

// Warms up, then times one frame per iteration and reports the cost per creature, the worst frame and
// how the horde stands around the player at the end.
template <class Step>
void RunHorde(benchmark::State& state, engine::Scene& scene, const engine::GameObject& player, Step step) {
    for (int i = 0; i < kWarmFrames; ++i)
        step();
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    int alive = 0, near = 0;
    const engine::Vector3 p = player.transform().position();
    for (QAIBase* ai : scene.FindObjectsOfType<QAIBase>()) {
        if (ai->CurAiState != Quarn::Ai::AiState::Dead) ++alive;
        if (engine::Vector3::Distance(ai->transform().position(), p) < 15) ++near;
    }
    state.counters["per_creature"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["worst_frame_ms"] = worst;
    state.counters["within_15m"] = near;
    state.counters["alive_at_end"] = alive;
}

void BM_AiChase(benchmark::State& state) {
    Chase chase(static_cast<int>(state.range(0)));
    RunHorde(state, chase.scene, *chase.player, [&] { chase.Frame(); });
}

// Ten seconds of play per size, after four seconds for the horde to close in.
BENCHMARK(BM_AiChase)->Arg(100)->Arg(500)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_WaveOnTheDefaultLevel(benchmark::State& state) {
    const int creatures = static_cast<int>(state.range(0));
    bench_support::LevelHorde wave("WaveBench", creatures, 14.0f, 11);
    if (wave.placed != creatures) {
        state.SkipWithError("the default level lacks a creature template");
        return;
    }
    RunHorde(state, wave.scene, *wave.player, [&] { wave.scene.Step(kFrame); });
}
BENCHMARK(BM_WaveOnTheDefaultLevel)->Arg(100)->Arg(500)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace
