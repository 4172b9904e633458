// Frame cost of particles: 20 systems of 500 live particles each (rain streaks, dust, smoke), simulated and
// written out as the instances the renderer uploads, on one core.
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the whole scene outside the timed loop, lets its particle population settle, then times
// one 1/60 s simulation step plus the gathering of instances from each system.
void BM_ParticleSimulateAndInstances(benchmark::State& state) {
    engine::Time::Reset();
    engine::Scene scene;
    constexpr int kSystems = 20, kEach = 500;
    std::vector<engine::ParticleSystem*> systems;
    for (int i = 0; i < kSystems; ++i) {
        auto& go = scene.CreateObject("Fx");
        go.transform().SetPosition({float(i) * 3, 0, 0});
        auto& ps = go.AddComponent<engine::ParticleSystem>();
        engine::ParticleSettings& s = ps.settings;
        s.looping = true;
        s.burstCount = 0;
        s.startLifetime = 1.0f;
        // 500 particles a second living 1 s each give 500 alive per system, which is also the cap
        // set below, so 20 systems hold about 10,000.
        s.rate = kEach; // one lifetime's worth alive at any time
        s.maxParticles = kEach;
        // Odd systems are boxes with stretched particles, even ones cones without stretch, so both
        // settings share the load.
        s.shape = i % 2 ? engine::ParticleShape::Box : engine::ParticleShape::Cone;
        s.boxSize = {20, 0, 20};
        s.stretch = i % 2 ? 0.05f : 0.0f;
        s.force = {1, 0, 0.5f};
        s.sizeOverLife = {{0, 0.5f}, {0.5f, 1}, {1, 0.2f}};
        ps.Play();
        systems.push_back(&ps);
    }
    scene.Step(1 / 60.0f);
    // 90 steps of 1/60 s are 1.5 s, longer than the 1 s lifetime, so the first particles have
    // already expired and timing starts at a steady count.
    for (int i = 0; i < 90; ++i) engine::SimulateParticles(scene, 1 / 60.0f);
    std::vector<engine::ParticleInstance> instances;
    int64_t live = 0;
    for (auto _ : state) {
        engine::SimulateParticles(scene, 1 / 60.0f);
        // AppendInstances adds to the end, so without this the list and the live count would grow
        // with each iteration.
        instances.clear();
        for (const engine::ParticleSystem* ps : systems) ps->AppendInstances(instances);
        benchmark::DoNotOptimize(instances.data());
        live = static_cast<int64_t>(instances.size());
    }
    state.counters["live"] = static_cast<double>(live);
    // Live count times iterations over elapsed time, inverted, gives seconds per particle: 10,000
    // particles in 200 us come out as 20n.
    state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(live),
                                                           benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleSimulateAndInstances)->Unit(benchmark::kMicrosecond);

} // namespace
