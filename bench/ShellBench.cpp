// The shell's per-frame costs: the camera's see-through cast with 50 occluders in view (goal: under
// 0.1 ms with the material updates), the UI cost of the bloody frame and the blur flash on the renderer's
// thread (goal: under 0.2 ms; the post effects themselves are shader uniforms), and a restart of the
// default level to its first frame (goal: under 1 s).
#include "app/window/Font.h"
#include "app/window/FrameBuilder.h"
#include "app/window/Hud.h"
#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/Effects/ScreenDamage.h"
#include "game/Level/LevelBuilder.h"
#include "game/SeeThrough/CameraSeeThrough.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CameraSeeThroughFiftyOccluders(benchmark::State& state) {
    engine::Time::Reset();
    engine::Layers::SetName(13, "Obstacle");
    engine::Scene scene("SeeThroughBench");
    engine::GameObject& player = scene.CreateObject("Player");
    player.SetTag("Player");
    engine::GameObject& cam = scene.CreateObject("Main Camera");
    cam.transform().SetPosition({0, 18, -11});
    cam.transform().LookAt({0, 0, 0});
    auto& see = cam.AddComponent<CameraSeeThrough>();
    see.layerMask = engine::LayerMask::Of(13);
    see.OpenSeeThrough = false; // the benchmark calls the cast itself
    // 50 pillars in a block on the line of sight, each with its own see-through material.
    for (int i = 0; i < 50; ++i) {
        engine::GameObject& go = scene.CreateObject("Pillar");
        go.SetLayer(13);
        go.transform().SetPosition({static_cast<float>(i % 10) * 1.0f - 4.5f, 0, -3.0f - static_cast<float>(i / 10) * 0.8f});
        auto m = engine::Material::Create(engine::Color::White());
        m->SetFloat("_Height", 0);
        engine::AddPrimitivePart(go, "Body", engine::PrimitiveType::Cube, {0, 4, 0}, {0.6f, 8, 0.6f}, m);
        auto& box = go.AddComponent<engine::BoxCollider>();
        box.SetSize({0.6f, 8, 0.6f});
        box.SetCenter({0, 4, 0});
    }
    scene.Step(1.0f / 60.0f);
    for (auto _ : state) see.CameraRay();
    state.counters["occluders"] = static_cast<double>(see.ChangeedMats.size());
}
BENCHMARK(BM_CameraSeeThroughFiftyOccluders)->Unit(benchmark::kMicrosecond);

// The default level's UI laid out and batched with the screen-damage overlay hidden (0) and showing the
// bloody frame and the blur flash (1): the difference is what they cost the renderer's thread.
void BM_ShellOverlayUi(benchmark::State& state) {
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    engine::Time::Reset();
    engine::Input::SetScreenSize({1280, 720});
    holdout::window::FontAtlas font;
    try {
        font.Open(holdout::window::FindFont(""));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    holdout::window::UiBatch batch(font);
    holdout::window::Hud hud(batch);
    engine::Scene scene("Level");
    {
        engine::Scene::BuildScope scope(scene);
        Quarn::Level::BuildLevelFile(scene);
    }
    scene.Step(1.0f / 60.0f);
    ScreenDamage* damage = scene.FindObjectOfType<ScreenDamage>();
    if (state.range(0) == 1) {
        damage->SetCurrentHealth(40);
        scene.Step(1.0f / 60.0f);
        damage->blurImage->SetEnabled(true);
        damage->blurImage->SetAlpha(0.8f);
    }
    for (auto _ : state) {
        batch.Clear();
        hud.Prepare(&scene, holdout::window::ResolveCamera(&scene), 1280, 720);
        hud.DrawPrepared();
        benchmark::DoNotOptimize(batch.vertexCount());
    }
}
BENCHMARK(BM_ShellOverlayUi)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The death screen's restart: the old game goes and the default level is built and runs its first frame.
void BM_RestartToFirstFrame(benchmark::State& state) {
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    engine::Time::Reset();
    engine::SceneManager::Register(0, "Level", [](engine::Scene& s) { Quarn::Level::BuildLevelFile(s); });
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::Step(1.0f / 60.0f);
    for (auto _ : state) {
        engine::SceneManager::LoadScene(0);
        engine::SceneManager::Step(1.0f / 60.0f);
    }
    engine::SceneManager::Unload();
    engine::SceneManager::Clear();
}
BENCHMARK(BM_RestartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
