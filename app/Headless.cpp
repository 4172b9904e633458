/*
 * Plays one game, or a loop of games, at a fixed time step and returns the outcome as a line of
 * JSON. RunHeadless resets the process-wide state, loads scene 0, then for each frame sets the
 * input and steps the scene. The closing line is read from the active scene, so it is built before
 * the scene is unloaded. In a looped run GameLoop watches the scene after each step and reloads it
 * once a game has been over for a while.
 */
#include "app/Headless.h"

#include "app/Recording.h"

#include "engine/audio/SoundBank.h"
#include "engine/ads/AdProvider.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/pool/ObjectPool.h"
#include "game/Bot/AutoPlayer.h"
#include "game/Bot/Monkey.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/Summary.h"
#include "game/Manager/MediationLocalConfig.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace holdout {
namespace {
// Nothing is heard in a headless game: while it runs, the sound banks check their recipes and keep the
// clips' lengths (what the game reads of them) but render no samples.
struct SilentBanks {
    // Initialised before the constructor's body runs, so it holds the caller's setting and the
    // destructor can put it back.
    bool before = engine::SoundBank::Silent();
    SilentBanks() { engine::SoundBank::SetSilent(true); }
    ~SilentBanks() { engine::SoundBank::SetSilent(before); }
};
} // namespace

// The options are copied into the builder, so a later load of scene 0 does not need the caller's
// settings to be alive.
void RegisterScenes(const engine::Settings& settings, std::function<void()> keepScreen) {
    Quarn::Level::LevelOptions level;
    level.keepScreen = std::move(keepScreen);
    level.difficulty = settings.difficulty;
    level.tutorial = settings.tutorial;
    engine::SceneManager::Register(0, "Level", [level](engine::Scene& s) {
        Quarn::Level::BuildLevelFile(s, "level/default.json", level);
    });
}

namespace {

// Resident memory of this process in megabytes (0 where /proc is not there).
double ResidentMegabytes() {
    // The first two fields of statm are the total and the resident size in pages: 25600 resident
    // pages of 4096 bytes give 100.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A looped run (--loop): a new game 10 s after each one ends, and what the run shows of leaks and growth.
class GameLoop {
public:
    explicit GameLoop(uint64_t seed) : seed_(seed) {}

    // Called right after a scene is loaded, before it is stepped, so the counts of successive
    // games compare like with like.
    void Started(const engine::Scene& scene) { objectsAtStart_.push_back(scene.ObjectCount()); }

    // Once per frame after the step; true when the scene was reloaded for a new game.
    bool AfterFrame() {
        engine::Scene* scene = engine::SceneManager::Active();
        // The scene is searched only on every 30th frame; frames without an active scene are not
        // counted.
        if (!scene || ++frame_ % 30 != 0) return false;
        std::vector<Quarn::Spawn::WaveDirector*> directors = scene->FindObjectsOfType<Quarn::Spawn::WaveDirector>(true);
        // Only the first director is asked, and a level without one never counts as over.
        const bool over = !directors.empty() && (directors[0]->won || directors[0]->playerDied);
        // Counts frames in steps of 30 and falls back to 0 when the game is not over. A game first
        // seen over at frame 3000 gives 30 there and reaches 600 at frame 3570, about 10 s later
        // at 60 frames a second.
        overFor_ = over ? overFor_ + 30 : 0;
        if (overFor_ < 600) return false;
        // The pools and the summary belong to the finished game, so both are read before LoadScene
        // replaces it.
        CheckPools(*scene);
        std::cout << Quarn::Level::Summarize(*scene, seed_).dump() << '\n';
        ++games_;
        // The baseline is taken after a whole game, so what the first game loads is not counted as
        // growth. It stays 0 when no game ends.
        if (games_ == 1) residentAfterFirst_ = ResidentMegabytes();
        engine::SceneManager::LoadScene(0);
        overFor_ = 0;
        Started(*engine::SceneManager::Active());
        return true;
    }

    nlohmann::ordered_json Report(const engine::Scene& scene) {
        CheckPools(scene);
        nlohmann::ordered_json j;
        j["games"] = games_;
        j["objectsAtStart"] = objectsAtStart_;
        j["residentMB"] = {{"afterFirstGame", std::round(residentAfterFirst_ * 10) / 10},
                           {"end", std::round(ResidentMegabytes() * 10) / 10}};
        j["poolsOverCapacity"] = overCapacity_;
        return {{"loop", j}};
    }

private:
    // Appends an entry such as "name 12/10" for a pool above its capacity; a full pool is not
    // listed. It runs at each game's end and in Report, so a pool can appear more than once.
    void CheckPools(const engine::Scene& scene) {
        for (const engine::ObjectPool* pool : scene.FindObjectsOfType<engine::ObjectPool>(true))
            if (pool->Count() > pool->capacity())
                overCapacity_.push_back(pool->gameObject().name() + " " + std::to_string(pool->Count()) + "/" +
                                        std::to_string(pool->capacity()));
    }

    uint64_t seed_;
    int64_t frame_ = 0;
    int overFor_ = 0;
    int games_ = 0;
    double residentAfterFirst_ = 0;
    std::vector<size_t> objectsAtStart_;
    std::vector<std::string> overCapacity_;
};

} // namespace

engine::ads::AdConfig AdConfigFrom(const engine::Settings& settings, bool windowed) {
    engine::ads::AdConfig ads;
    ads.provider = settings.adProvider;
    ads.appKey = settings.adAppKey;
    ads.seconds = settings.adSeconds;
    ads.mediation = false;
    ads.debug = true;
    ads.mediationConfig =
        settings.adMediationConfig.empty() ? MediationLocalConfig::CONFIG_JSON_STR : settings.adMediationConfig;
    ads.showOverlay = windowed;
    // Headless games replay frame for frame: each reward report lands on a fixed frame.
    ads.waitForReports = !windowed;
    return ads;
}

std::string RunHeadless(const Options& options, const engine::Settings& settings,
                        const engine::InputRecording* replay) {
    constexpr float kFrameTime = 1.0f / 60.0f;
    // Throws before anything is played or reset.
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
    // A quit request left from an earlier run would end the loop below before its first frame.
    engine::Application::ResetQuit();
    // A fresh advert provider, with nothing on screen and its first video loaded.
    engine::ads::Ads::Configure(AdConfigFrom(settings, false));
    RegisterScenes(settings);
    engine::SceneManager::LoadScene(0);

    // A replay's length wins over --frames, which wins over the seconds. Rounding matters because
    // the float frame time is slightly above 1/60: 60 s divide to just under 3600 frames, and
    // truncation would lose one.
    int64_t frames = replay            ? static_cast<int64_t>(replay->frameCount())
                     : options.frames ? *options.frames
                                      : static_cast<int64_t>(std::llround(options.seconds.value_or(60.0) / kFrameTime));
    Quarn::Bot::AutoPlayer bot;
    Quarn::Bot::Monkey monkey(options.seed);
    GameLoop loop(options.seed);
    if (options.loop) loop.Started(*engine::SceneManager::Active());
    for (int64_t i = 0; i < frames && !engine::Application::QuitRequested(); ++i) {
        engine::Input::BeginFrame();
        float dt = kFrameTime;
        // A replay brings its own time steps, so a game recorded at uneven ones repeats them.
        if (replay) {
            replay->Apply(static_cast<size_t>(i));
            dt = replay->DeltaTime(static_cast<size_t>(i));
        } else if (options.bot) {
            bot.Feed(engine::SceneManager::Active());
        } else if (options.monkey) {
            monkey.Feed(engine::SceneManager::Active());
        }
        // Closes the recorded frame with the input and time step that the next line plays.
        if (!options.record.empty()) recording.EndFrame(dt);
        engine::SceneManager::Step(dt);
        if (options.loop) loop.AfterFrame();
    }
    // The recording is a local variable, so the input must let go of it before the function
    // returns.
    engine::Input::RecordTo(nullptr);

    std::string line =
        options.loop ? loop.Report(*engine::SceneManager::Active()).dump()
                     : Quarn::Level::Summarize(*engine::SceneManager::Active(), replay ? replay->seed : options.seed).dump();
    engine::SceneManager::Unload();
    engine::Input::Reset();
    // Saved last because the file also holds the summary, which main compares with the result of a
    // replay.
    if (!options.record.empty()) FinishRecording(recording, options.record, line);
    return line;
}

} // namespace holdout
