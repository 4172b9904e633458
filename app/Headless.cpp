#include "app/Headless.h"

#include "app/Recording.h"

#include "engine/audio/SoundBank.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/Bot/AutoPlayer.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/Summary.h"

#include <cmath>

namespace holdout {
namespace {
// Nothing is heard in a headless game: while it runs, the sound banks check their recipes and keep the
// clips' lengths (what the game reads of them) but render no samples.
struct SilentBanks {
    bool before = engine::SoundBank::Silent();
    SilentBanks() { engine::SoundBank::SetSilent(true); }
    ~SilentBanks() { engine::SoundBank::SetSilent(before); }
};
} // namespace

void RegisterScenes(const engine::Settings& settings) {
    Quarn::Level::LevelOptions level;
    level.difficulty = settings.difficulty;
    engine::SceneManager::Register(0, "Level", [level](engine::Scene& s) {
        Quarn::Level::BuildLevelFile(s, "level/default.json", level);
    });
}

std::string RunHeadless(const Options& options, const engine::Settings& settings,
                        const engine::InputRecording* replay) {
    constexpr float kFrameTime = 1.0f / 60.0f;
    if (!options.record.empty()) CheckWritable(options.record);
    const SilentBanks silent;
    // Everything process-wide that a game reads starts the same, whatever ran before it.
    engine::Time::Reset();
    engine::Random::ClearScript();
    engine::Random::Seed(replay ? replay->seed : options.seed);
    engine::Input::Reset();
    engine::InputRecording recording;
    if (!options.record.empty()) {
        recording = BeginRecording(options, settings, true);
        engine::Input::RecordTo(&recording);
    }
    engine::Application::ResetQuit();
    RegisterScenes(settings);
    engine::SceneManager::LoadScene(0);

    int64_t frames = replay            ? static_cast<int64_t>(replay->frameCount())
                     : options.frames ? *options.frames
                                      : static_cast<int64_t>(std::llround(options.seconds.value_or(60.0) / kFrameTime));
    Quarn::Bot::AutoPlayer bot;
    for (int64_t i = 0; i < frames && !engine::Application::QuitRequested(); ++i) {
        engine::Input::BeginFrame();
        float dt = kFrameTime;
        if (replay) {
            replay->Apply(static_cast<size_t>(i));
            dt = replay->DeltaTime(static_cast<size_t>(i));
        } else if (options.bot) {
            bot.Feed(engine::SceneManager::Active());
        }
        if (!options.record.empty()) recording.EndFrame(dt);
        engine::SceneManager::Step(dt);
    }
    engine::Input::RecordTo(nullptr);

    std::string line =
        Quarn::Level::Summarize(*engine::SceneManager::Active(), replay ? replay->seed : options.seed).dump();
    engine::SceneManager::Unload();
    engine::Input::Reset();
    if (!options.record.empty()) FinishRecording(recording, options.record, line);
    return line;
}

} // namespace holdout
