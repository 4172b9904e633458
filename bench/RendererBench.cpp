// The renderer's CPU work per frame (posing, culling, instance lists, particles, lines and the UI's vertex
// buffer) over 300 of the game's creatures walking with their animators and health bars, under the HUD.
// Goal: under 1 ms.
#include "app/window/FrameBuilder.h"
#include "app/window/Hud.h"
#include "app/window/StressScene.h"
#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace holdout::window;

// Work that fills the caches between two frames, as the window's other work does (there the software
// rasteriser's vertex stage runs on the thread that builds the frame).
void ScrubCaches() {
    static std::vector<uint64_t> scrub(4 << 20 >> 3);
    for (uint64_t& v : scrub) v += 1;
    benchmark::DoNotOptimize(scrub.data());
}

void RunFrames(benchmark::State& state, bool withUi, bool cold = false) {
    const int creatures = static_cast<int>(state.range(0));
    engine::Content::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path() / "content");
    engine::Time::Reset();
    engine::Random::Seed(3);
    engine::Input::Reset();
    engine::Input::SetScreenSize({1280, 720});
    FontAtlas font;
    try {
        font.Open(FindFont(""));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    UiBatch batch(font);
    Hud hud(batch);
    FrameBuilder builder;
    {
        engine::Scene scene("RendererBench");
        AddStressScene(scene, creatures);
        scene.Step(1.0f / 60.0f);
        for (auto _ : state) {
            state.PauseTiming();
            scene.Step(1.0f / 60.0f); // everything walks: world matrices change every frame
            batch.Clear();
            if (cold) ScrubCaches();
            state.ResumeTiming();
            builder.Build(&scene, 1280, 720);
            if (withUi) hud.Draw(&scene, builder.setup().camera, 1280, 720);
            benchmark::DoNotOptimize(batch.vertexCount());
        }
        state.counters["instances"] = builder.instancesDrawn();
        state.counters["culled"] = builder.renderersCulled();
        state.counters["batches"] = static_cast<double>(builder.buckets().size());
        state.counters["casters"] = builder.shadowCasters();
    }
}
void BM_RendererCpuFrame(benchmark::State& state) {
    RunFrames(state, true);
}
// The same with the caches filled by other work before each frame, as in the window.
void BM_RendererCpuFrameCold(benchmark::State& state) {
    RunFrames(state, true, true);
}
// The same without the UI: culling and the mesh, particle and line buffers alone.
void BM_RendererCpuScene(benchmark::State& state) {
    RunFrames(state, false);
}

BENCHMARK(BM_RendererCpuScene)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererCpuFrame)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererCpuFrameCold)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
