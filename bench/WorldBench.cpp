// The world's costs: the day and night clock's working frame (goal: under 10 us), rain over the whole view
// in the renderer's CPU work (goal: under 0.5 ms per frame beside the same view without it), and the
// frames on which the player gets into a car and out again among a horde (goal: none above twice the
// average frame).
#include "app/window/FrameBuilder.h"
#include "bench/LevelHorde.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/Airdrop/AirdropManager.h"
#include "game/Manager/VehicleManager.h"
#include "game/TimeWeatherManager/TimeWeatherManager.h"
#include "game/Vehicle/DrivableVehicle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Quarn::TimeWeatherManager::TimeWeatherManager;

// The level's own clock, driven frame by frame from here.
class BenchClock : public TimeWeatherManager {
public:
    using TimeWeatherManager::Update;
};

TimeWeatherManager& LevelClock(engine::Scene& scene) {
    return *scene.FindObjectOfType<TimeWeatherManager>(true);
}

// Five frames per iteration, as the game runs them: four that only count and the working one.
void BM_ClockWorkingFrame(benchmark::State& state) {
    bench_support::LevelHorde level("ClockBench", 0, 10, 1);
    TimeWeatherManager& game = LevelClock(level.scene);
    auto& clock = level.scene.CreateObject("BenchClock").AddComponent<BenchClock>();
    clock.CurTime1 = game.CurTime1;
    clock.DayRealTimeMinute = game.DayRealTimeMinute;
    clock._light = game._light;
    clock.Play = game.Play;
    clock.DirectionIntensityCurve = game.DirectionIntensityCurve;
    clock.ambientIntensityCurve = game.ambientIntensityCurve;
    clock.DaySound = game.DaySound;
    clock.NightSound = game.NightSound;
    clock.weathers = game.weathers;
    for (auto& w : clock.weathers) w.WeatherVFXInstance = nullptr;
    clock.OPneShowTimeText = game.OPneShowTimeText;
    clock.day = game.day, clock.hour = game.hour, clock.min = game.min, clock.sen = game.sen;
    game.SetEnabled(false);
    level.scene.Step(1.0f / 60.0f);
    int64_t weatherFrames = 0, frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            engine::Time::BeginFrame(1.0f / 60.0f);
            clock.Update();
        }
        weatherFrames += clock.CurrentWeather() != nullptr;
        ++frames;
    }
    state.counters["with_weather"] = static_cast<double>(weatherFrames) / static_cast<double>(frames);
}
BENCHMARK(BM_ClockWorkingFrame)->Unit(benchmark::kMicrosecond);

// The renderer's CPU frame over the default level's view with the game's rain falling (argument 1) or
// not (0): particles simulated for the frame, then culling, instances and buffers.
void BM_RainOverTheView(benchmark::State& state) {
    bench_support::LevelHorde level("RainBench", 0, 10, 1);
    TimeWeatherManager& clock = LevelClock(level.scene);
    clock.SetEnabled(false);
    engine::ParticleSystem* rain = nullptr;
    for (auto& w : clock.weathers)
        if (w.WeatherName == "雨") rain = w.WeatherVFXInstance.Get();
    if (!rain) {
        state.SkipWithError("the level has no rain");
        return;
    }
    const bool raining = state.range(0) != 0;
    rain->gameObject().SetActive(raining);
    rain->transform().SetPosition(level.player->transform().position() + [&] {
        for (auto& w : clock.weathers)
            if (w.WeatherName == "雨") return w.PositionOffest;
        return engine::Vector3{};
    }());
    if (raining) rain->Play();
    for (int i = 0; i < 240; ++i) {
        level.scene.Step(1.0f / 60.0f);
        engine::SimulateParticles(level.scene, 1.0f / 60.0f);
    }
    holdout::window::FrameBuilder builder(0);
    for (auto _ : state) {
        state.PauseTiming();
        level.scene.Step(1.0f / 60.0f);
        state.ResumeTiming();
        engine::SimulateParticles(level.scene, 1.0f / 60.0f);
        builder.Build(&level.scene, 1280, 720, {});
    }
    std::vector<engine::ParticleInstance> drops;
    rain->AppendInstances(drops);
    state.counters["raindrops"] = raining ? static_cast<double>(drops.size()) : 0;
    state.counters["instances"] = builder.instancesDrawn();
    state.counters["particles"] = static_cast<double>(builder.particles().size());
}
// A fixed run, so that both see the same stretch of the game.
BENCHMARK(BM_RainOverTheView)->Arg(0)->Arg(1)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// Whole frames of the level with 200 creatures about a parked car: each iteration runs 30 plain frames,
// then one in which the player gets in, 30 driving, one in which they get out. The goal: neither press's
// frame above twice the average plain frame. `enter_x` and `leave_x` are the medians of those frames over
// that average, `*_p90_x` the tenth worst in a hundred and `*_worst_x` the worst; a hundred of each keep
// the medians steady on a loaded machine. The presses' own medians are in microseconds, the rest of those
// frames being the step after them.
void BM_EnterAndLeaveACar(benchmark::State& state) {
    bench_support::LevelHorde level("VehicleBench", static_cast<int>(state.range(0)), 12, 2);
    Quarn::Airdrop::AirdropManager::Instance->AirdropFall(Quarn::Airdrop::AirdropType::Vehicle);
    Quarn::Vehicle::DrivableVehicle* car = nullptr;
    for (int i = 0; i < 1200 && !car; ++i) {
        level.scene.Step(1.0f / 60.0f);
        for (auto* v : level.scene.FindObjectsOfType<Quarn::Vehicle::DrivableVehicle>())
            if (v->gameObject().name() == "Car") car = v;
    }
    if (!car) {
        state.SkipWithError("no car came down");
        return;
    }
    auto* vehicles = Quarn::Manager::VehicleManager::Instance;
    using Clock = std::chrono::steady_clock;
    // The button's press lands inside the frame, as the panel's click does.
    auto micros = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::micro>(to - from).count();
    };
    // The press's own share of the frame goes to `pressed`.
    std::vector<double> plain, enter, leave, enterPress, leavePress, scratch;
    auto timed = [&](auto&& press, std::vector<double>& pressed) {
        const auto t0 = Clock::now();
        press();
        const auto t1 = Clock::now();
        level.scene.Step(1.0f / 60.0f);
        pressed.push_back(micros(t0, t1));
        return micros(t0, Clock::now());
    };
    auto none = [] {};
    auto plainRun = [&] {
        for (int i = 0; i < 30; ++i) plain.push_back(timed(none, scratch));
        scratch.clear();
    };
    for (auto _ : state) {
        plainRun();
        vehicles->CurTrigerDrivableVehicle = car;
        enter.push_back(timed([&] { vehicles->EnterVehicle(); }, enterPress));
        plainRun();
        leave.push_back(timed([&] { vehicles->ExitVehicle(); }, leavePress));
    }
    // The machine is shared: medians say what a frame costs, the worst what the noise allowed.
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double average = 0;
    for (double t : plain) average += t;
    average /= static_cast<double>(plain.size());
    auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    // One in ten above it: the worst alone is mostly the machine's other work.
    auto tenth = [](std::vector<double> v) {
        const auto at = v.begin() + static_cast<std::ptrdiff_t>(v.size() * 9 / 10);
        std::nth_element(v.begin(), at, v.end());
        return *at;
    };
    state.counters["frame_us"] = average;
    state.counters["frame_median_us"] = median(plain);
    state.counters["enter_x"] = median(enter) / average;
    state.counters["leave_x"] = median(leave) / average;
    state.counters["enter_p90_x"] = tenth(enter) / average;
    state.counters["leave_p90_x"] = tenth(leave) / average;
    state.counters["enter_worst_x"] = worst(enter) / average;
    state.counters["leave_worst_x"] = worst(leave) / average;
    state.counters["enter_press_us"] = median(enterPress);
    state.counters["leave_press_us"] = median(leavePress);
    state.counters["plain_worst_x"] = worst(plain) / average;
}
BENCHMARK(BM_EnterAndLeaveACar)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
