// What the crates and the inventory screens cost: opening a full backpack panel (refresh and layout),
// a frame with the panel open against one with it closed, and a frame with many crates and their
// triggers on the level against the level as it is.
#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "game/CanInteractive/LootBox.h"
#include "game/CanInteractive/QInteractiveTriger.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/GameManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/InventoryUi.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Level {
    Level() {
        engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
        engine::Time::Reset();
        engine::Random::Seed(1);
        scene = std::make_unique<engine::Scene>("Level");
        {
            engine::Scene::BuildScope scope(*scene);
            Quarn::Level::BuildLevelFile(*scene);
        }
        scene->FindObjectOfType<Quarn::Spawn::WaveDirector>()->schedule.clear();
        scene->Step(1 / 60.0f);
        player = Quarn::Manager::GameManager::Instance->Player.Get();
        backpack = player->GetComponent<Quarn::Inventory::QInventory>();
        panel = scene->FindObjectOfType<Quarn::Ui::InventoryUi>(true);
    }
    void FillBackpack() {
        const auto& all = Quarn::Item::ItemCatalogue::Shared().All();
        size_t next = 0;
        for (auto& slot : backpack->itemEntities)
            if (!slot->itemDB) slot = Quarn::Item::NewItemEntity(all[next++ % all.size()], 1);
    }
    // `count` loot crates with their triggers in a ring around the player, as the level builds them.
    void AddCrates(int count) {
        engine::Scene::BuildScope scope(*scene);
        for (int i = 0; i < count; ++i) {
            const float angle = static_cast<float>(i) * 0.7f, radius = 6 + static_cast<float>(i % 40);
            engine::GameObject& crate = scene->CreateObject("Crate");
            crate.transform().SetPosition({radius * std::cos(angle), 0, radius * std::sin(angle)});
            auto& box = crate.AddComponent<engine::BoxCollider>();
            box.SetSize({1.1f, 0.8f, 0.8f});
            engine::GameObject& trigger = scene->CreateObject("Triger", &crate.transform());
            auto& sphere = trigger.AddComponent<engine::SphereCollider>();
            sphere.SetIsTrigger(true);
            sphere.SetRadius(1.7f);
            trigger.AddComponent<Quarn::CanInteractive::QInteractiveTriger>();
            auto& loot = crate.AddComponent<Quarn::CanInteractive::LootBox>();
            loot.SetCapacity(8);
            loot.OpenGenerateLoot = false;
        }
    }
    std::vector<engine::Canvas*> Canvases() const { return scene->FindObjectsOfType<engine::Canvas>(); }

    std::unique_ptr<engine::Scene> scene;
    engine::GameObject* player = nullptr;
    Quarn::Inventory::QInventory* backpack = nullptr;
    Quarn::Ui::InventoryUi* panel = nullptr;
};

// Opening the backpack panel with every slot filled: the refresh of every slot and the layout of the
// canvas that shows it.
void BM_OpenFullBackpackPanel(benchmark::State& state) {
    Level level;
    level.FillBackpack();
    engine::Canvas* canvas = level.panel->gameObject().GetComponentInParent<engine::Canvas>(true);
    std::vector<engine::DrawItem> items;
    for (auto _ : state) {
        level.panel->OpenInventoryUi();
        items.clear();
        canvas->BuildDrawList(items);
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        level.panel->CloseInventoryUi();
        state.ResumeTiming();
    }
    state.counters["draw_items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_OpenFullBackpackPanel)->Unit(benchmark::kMicrosecond);

// A frame of the level with the full backpack panel open (arg 1) or closed (arg 0), with the open
// panel's canvas laid out as the window does each frame.
void BM_FrameWithBackpackPanel(benchmark::State& state) {
    Level level;
    level.FillBackpack();
    if (state.range(0)) level.panel->OpenInventoryUi();
    engine::Canvas* canvas = level.panel->gameObject().GetComponentInParent<engine::Canvas>(true);
    std::vector<engine::DrawItem> items;
    for (auto _ : state) {
        level.scene->Step(1 / 60.0f);
        items.clear();
        canvas->BuildDrawList(items);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_FrameWithBackpackPanel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame of the level with extra crates and their triggers (arg: how many) around the player.
void BM_FrameWithCrates(benchmark::State& state) {
    Level level;
    level.AddCrates(static_cast<int>(state.range(0)));
    level.scene->Step(1 / 60.0f);
    for (auto _ : state)
        level.scene->Step(1 / 60.0f);
}
BENCHMARK(BM_FrameWithCrates)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
