// The character preview's extra camera: an off-screen view of a model of 24 parts on a stage of its own
// layer, drawn beside a level of 300 walking creatures (which it must skip). Goal: under 0.3 ms of renderer
// CPU per frame. The main view of the same scene is measured beside it.
#include "app/window/FrameBuilder.h"
#include "app/window/StressScene.h"
#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace holdout::window;

void PreviewFrames(benchmark::State& state, bool preview) {
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    engine::Time::Reset();
    engine::Random::Seed(3);
    engine::Input::Reset();
    engine::Input::SetScreenSize({1280, 720});
    engine::Scene scene("PreviewBench");
    AddStressScene(scene, 300);
    constexpr int kStageLayer = 8;
    engine::GameObject& stage = scene.CreateObject("Stage");
    stage.SetLayer(kStageLayer);
    stage.transform().SetPosition({0, -200, 0});
    auto cloth = engine::Material::Create(engine::Color::Hex(0x556b2f));
    for (int i = 0; i < 24; ++i)
        engine::AddPrimitivePart(stage, "Part", i % 2 ? engine::PrimitiveType::Cube : engine::PrimitiveType::Cylinder,
                                 {float(i % 4) * 0.2f - 0.3f, float(i / 4) * 0.3f, 0}, {0.2f, 0.3f, 0.2f}, cloth);
    CameraView view;
    view.position = {0, -199, -4};
    view.rotation = engine::Quaternion::Identity();
    FrameBuilder builder(0);
    scene.Step(1.0f / 60.0f);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Step(1.0f / 60.0f);
        state.ResumeTiming();
        if (preview)
            builder.BuildView(&scene, 256, 256, view, 1u << kStageLayer);
        else
            builder.Build(&scene, 1280, 720);
    }
    state.counters["instances"] = builder.instancesDrawn();
}

void BM_PreviewCameraView(benchmark::State& state) { PreviewFrames(state, true); }
void BM_PreviewMainViewPeer(benchmark::State& state) { PreviewFrames(state, false); }
BENCHMARK(BM_PreviewCameraView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewMainViewPeer)->Unit(benchmark::kMicrosecond);

} // namespace
