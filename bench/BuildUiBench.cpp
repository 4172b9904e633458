// Building by touch: what a dragged preview costs per frame (the ground ray, the wall snap search and the
// obstacle sphere of the placement probe) among the buildings of a grown base, beside a bare ground ray as
// the peer; and what opening the building menu costs, the game's part (opening and laying out the menu's
// canvas) and the window's (the whole UI drawn into the batch with the menu open, beside it closed).
// Goals: a drag frame under 0.2 ms; opening the menu under 2 ms.
#include "app/window/FrameBuilder.h"
#include "app/window/Hud.h"
#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Controller/QCharacterController.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/BuildingButton.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using Quarn::Building::Building;

// The default level with a base of `buildings` pieces around the player: every other one a wall, in rows
// the dragged wall can snap to, the rest towers.
struct BaseLevel {
    explicit BaseLevel(int buildings) : scene("BuildUiBench") {
        engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
        engine::Time::Reset();
        engine::Random::Seed(7);
        engine::Input::Reset();
        engine::Input::SetScreenSize({1280, 720});
        {
            engine::Scene::BuildScope build(scene);
            Quarn::Level::BuildLevelFile(scene);
        }
        if (auto* director = scene.FindObjectOfType<Quarn::Spawn::WaveDirector>()) director->schedule.clear();
        player = Quarn::Manager::GameManager::Instance->Player.Get();
        auto& catalogue = scene.Service<Quarn::Building::BuildingCatalogue>();
        auto& stocks = *Quarn::Manager::ResourceManager::_Instance;
        auto& manager = *Quarn::Manager::BuildingManager::_Instance;
        const engine::Vector3 c = player->transform().position();
        for (int i = 0; i < buildings; ++i) {
            stocks.PlayeGold = stocks.PlayeWood = 10000;
            stocks.PlayePower = 1000;
            const bool wall = i % 2 == 0;
            const float a = static_cast<float>(i) * 0.61f, r = 6 + static_cast<float>(i % 5) * 3;
            const engine::Vector3 at = c + engine::Vector3{std::cos(a) * r, 0, std::sin(a) * r};
            manager.Building(at, *catalogue.Data(wall ? "Wall" : "GunTower"), 0, {});
        }
        placed = static_cast<int>(manager.buildings.size());
        scene.Step(1.0f / 60.0f);
        scene.Step(1.0f / 60.0f);
    }
    // A preview of `kind` taken from its preview pool, as the card takes it.
    Building& Preview(const char* kind) {
        const auto* data = scene.Service<Quarn::Building::BuildingCatalogue>().Data(kind);
        engine::ObjectPool* pool = Quarn::Manager::PoolManager::Instace->GetPoolgByName(data->buildingLevels[0].PoolName);
        auto* b = pool->Spawn({}, engine::Quaternion::Identity(), &pool->transform())->GetComponent<Building>();
        b->IsPreBuilding = true;
        b->UnActiveBuilding();
        return *b;
    }
    // Screen points on a loop around the player, where the base stands.
    engine::Vector2 Path(int64_t step) const {
        const float t = static_cast<float>(step % 240) / 240.0f * 6.2832f;
        return {640 + std::cos(t) * 360, 360 + std::sin(t) * 220};
    }

    engine::Scene scene;
    engine::GameObject* player = nullptr;
    // Fewer than asked where a kind's limit stops them.
    int placed = 0;
};

void BM_DragPreview(benchmark::State& state, const char* kind) {
    BaseLevel level(static_cast<int>(state.range(0)));
    Building& preview = level.Preview(kind);
    engine::Ray ra;
    engine::RaycastHit hit;
    int64_t step = 0, free = 0;
    for (auto _ : state) {
        auto verdict = Building::PlacementProbe(preview, level.Path(step++), {}, ra, hit);
        free += verdict && *verdict == Building::Verdict::Free;
        benchmark::DoNotOptimize(free);
    }
    state.counters["free"] = static_cast<double>(free) / static_cast<double>(step);
    state.counters["buildings"] = level.placed;
}
void BM_DragWallPreview(benchmark::State& state) {
    BM_DragPreview(state, "Wall");
}
void BM_DragTowerPreview(benchmark::State& state) {
    BM_DragPreview(state, "GunTower");
}

// The peer: the probe's first step alone, the ground ray through the finger.
void BM_GroundRayOnly(benchmark::State& state) {
    BaseLevel level(static_cast<int>(state.range(0)));
    const engine::Camera* camera = engine::Camera::Main();
    auto& physics = level.scene.Service<engine::PhysicsWorld>();
    const engine::LayerMask ground = Quarn::Manager::BuildingManager::_Instance->GroundLayerMask;
    engine::RaycastHit hit;
    int64_t step = 0;
    for (auto _ : state) {
        const engine::Ray ra = camera->ScreenPointToRay(level.Path(step++));
        benchmark::DoNotOptimize(physics.Raycast(ra.origin, ra.direction, hit, 1000, ground));
    }
}

// The game's part of a tap on the build button and a page tab: the menu opens and its canvas is laid out
// into draw items, as the renderer asks for them. Closing it again is not timed.
void BM_OpenMenuLayout(benchmark::State& state) {
    BaseLevel level(0);
    auto* menu = level.scene.FindObjectOfType<Quarn::Ui::BuildingButton>();
    auto* canvas = menu->GetComponent<engine::Canvas>();
    std::vector<engine::DrawItem> items;
    for (auto _ : state) {
        menu->PressButton();
        menu->ShowPage(static_cast<int>(state.range(0)));
        canvas->BuildDrawList(items);
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        menu->Close();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items.size());
}

// The window's part: every canvas of the screen drawn into the UI batch, with the menu open on its
// longest page or closed (the peer).
void BM_UiFrameWithMenu(benchmark::State& state) {
    using namespace holdout::window;
    BaseLevel level(0);
    FontAtlas font;
    try {
        font.Open(FindFont(""));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    UiBatch batch(font);
    Hud hud(batch);
    auto* menu = level.scene.FindObjectOfType<Quarn::Ui::BuildingButton>();
    if (state.range(0)) {
        menu->PressButton();
        menu->ShowPage(0);
    }
    for (auto _ : state) {
        batch.Clear();
        hud.Prepare(&level.scene, ResolveCamera(&level.scene), 1280, 720);
        hud.DrawPrepared();
        benchmark::DoNotOptimize(batch.vertexCount());
    }
    state.counters["vertices"] = static_cast<double>(batch.vertexCount());
}

} // namespace

BENCHMARK(BM_DragWallPreview)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragTowerPreview)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundRayOnly)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenMenuLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrameWithMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
