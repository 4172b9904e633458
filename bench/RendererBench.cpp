// The renderer's CPU work per frame (posing, culling, instance lists, particles, lines and the UI's vertex
// buffer) over 300 of the game's creatures walking with their animators and health bars, under the HUD,
// with the frame builder alone on its thread and with three workers helping it. Goal: under 1 ms.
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
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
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
    FrameBuilder builder(static_cast<int>(state.range(1)));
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
            // As in the window: the UI is laid out beside the gathering.
            FrameBuilder::Beside ui;
            if (withUi)
                ui = {[&] { hud.Prepare(&scene, ResolveCamera(&scene), 1280, 720); }, [&] { hud.DrawPrepared(); }};
            builder.Build(&scene, 1280, 720, ui);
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

// Arguments: creatures, and the workers that help the frame builder.
BENCHMARK(BM_RendererCpuScene)->Args({300, 0})->Args({300, 3})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererCpuFrame)->Args({100, 3})->Args({300, 0})->Args({300, 3})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererCpuFrameCold)->Args({300, 0})->Args({300, 3})->Unit(benchmark::kMicrosecond);

} // namespace
