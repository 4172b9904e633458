// Frame cost of the tween manager: many live tweens on transforms (combat text, resource labels and UI
// fades at once), and the churn of tweens started and finished every frame.
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TweenManagerLiveTweens(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    auto& tweens = engine::TweenManager::Of(scene);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& go = scene.CreateObject("label");
        tweens.LocalMoveY(go.transform(), 100, 1).SetEase(engine::Ease::OutCirc).SetLoops(-1);
    }
    scene.Step(1 / 60.0f);
    for (auto _ : state)
        tweens.AfterUpdate(1 / 60.0f);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenManagerLiveTweens)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TweenStartAndFinish(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    auto& tweens = engine::TweenManager::Of(scene);
    float value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            tweens.ToFloat([&] { return value; }, [&](float v) { value = v; }, 1, 0);
        scene.Step(1 / 60.0f);
        scene.Step(1 / 60.0f);
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_TweenStartAndFinish)->Unit(benchmark::kMicrosecond);

} // namespace
