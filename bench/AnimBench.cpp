// Frame cost of animation clips: towers on a base each playing a looping clip (turret sweep, barrel recoil
// and a light blinking) through their animators, as the animate step runs them.
#include "engine/anim/Animator.h"
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Writes a small clip and its controller to a temporary content folder, builds a scene of towers
// that play it, and times the animator service alone. The content root is global state, so the old
// one is kept and put back at the end.
void BM_PlayingClips(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("holdout_bench_clips_" + std::to_string(::getpid()));
    fs::create_directories(dir / "anim/clips");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // controller is loaded.
    std::ofstream(dir / "anim/clips/sweep.json") << R"({ "length": 2, "curves": [
        { "path": "Turret", "property": "localEulerAngles.y", "interpolation": "smooth",
          "keys": [[0, -40], [1, 40], [2, -40]] },
        { "path": "Turret/Barrel", "property": "localPosition.z", "keys": [[0, 0.6], [0.1, 0.4], [0.4, 0.6], [2, 0.6]] },
        { "path": "Lamp", "property": "active", "keys": [[0, 1], [1, 0], [1.5, 1]] } ] })";
    std::ofstream(dir / "anim/tower.json") << R"({ "layers": [ { "name": "Base", "states": [
        { "name": "Idle", "clip": "sweep", "loop": true } ] } ] })";
    const fs::path previous = engine::Content::Root();
    engine::Content::SetRoot(dir);
    {
        // The inner block destroys the scene before the content root changes back and the folder
        // is deleted.
        engine::Time::Reset();
        engine::Scene scene;
        const auto controller = engine::AnimatorController::LoadContent("anim/tower.json");
        const int count = static_cast<int>(state.range(0));
        for (int i = 0; i < count; ++i) {
            auto& tower = scene.CreateObject("Tower");
            tower.transform().SetPosition({float(i % 20) * 4, 0, float(i / 20) * 4});
            // Object names and nesting must match the clip's paths, such as Turret/Barrel.
            auto& turret = scene.CreateObject("Turret", &tower.transform());
            scene.CreateObject("Barrel", &turret.transform());
            scene.CreateObject("Lamp", &tower.transform());
            auto& animator = tower.AddComponent<engine::Animator>(controller);
            animator.Play("Idle", 0, float(i) / float(count)); // not all in step
        }
        // One whole step runs untimed, so first-frame work stays out of the figures.
        scene.Step(1 / 60.0f);
        auto& animators = scene.Service<engine::AnimatorService>();
        for (auto _ : state)
            animators.Animate(1 / 60.0f);
        // Inverted rate: seconds per iteration divided by count. At 100 µs an iteration, 200
        // towers give 500 ns each.
        state.counters["ns_per_clip"] =
            benchmark::Counter(static_cast<double>(count),
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    engine::Content::SetRoot(previous);
    fs::remove_all(dir);
}
BENCHMARK(BM_PlayingClips)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
