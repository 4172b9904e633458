// Frame-loop costs of the object model: idle components, waiting timed sequences, pool recycling.
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/pool/ObjectPool.h"

#include <benchmark/benchmark.h>

namespace {

// Overrides Update with an empty body, so that the frame loop has a call to make and the time
// measured is the cost of reaching the component, not of work in it.
class Idle : public engine::Component {
protected:
    void Update() override {}
};

void BM_FrameLoopIdleComponents(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) scene.CreateObject("o").AddComponent<Idle>();
    scene.Step(1 / 60.0f);
    for (auto _ : state) scene.Step(1 / 60.0f);
    // The rate counts components over all iterations and kInvert turns it into time for one: a 50
    // microsecond frame over 10000 components reads as 5 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoopIdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

class Waiter : public engine::Component {
public:
    // Never returns, so the number of live routines stays at the count started and each Resume
    // meets the same load.
    engine::Routine Loop() {
        for (;;) co_await engine::Wait::Seconds(1000.0f);
    }
};

void BM_WaitingRoutinesResume(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& w = scene.CreateObject("w").AddComponent<Waiter>();
        w.StartCoroutine(w.Loop());
    }
    // Resumes the routines directly instead of stepping the scene, which leaves the rest of the
    // frame out of the time.
    for (auto _ : state) scene.Routines().Resume();
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaitingRoutinesResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PoolRecycleOldest(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    engine::Template t{"thing", [](engine::Scene& s) -> engine::GameObject& { return s.CreateObject("thing"); }};
    auto& pool = scene.CreateObject("pool").AddComponent<engine::ObjectPool>();
    const int capacity = static_cast<int>(state.range(0));
    pool.Configure(t, capacity, capacity);
    // Takes out as many objects as the pool is configured for and returns none, so each timed
    // Spawn has to reuse one already out. Running it at 100 and 10000 shows whether that cost
    // grows with the pool.
    for (int i = 0; i < capacity; ++i) pool.Spawn({}, engine::Quaternion::Identity(), nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(pool.Spawn({1, 0, 1}, engine::Quaternion::Identity(), nullptr));
}
BENCHMARK(BM_PoolRecycleOldest)->Arg(100)->Arg(10000);

} // namespace
