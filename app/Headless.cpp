#include "app/Headless.h"

#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/Bot/AutoPlayer.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/Summary.h"

#include <cmath>

namespace holdout {

void RegisterScenes() {
    engine::SceneManager::Register(0, "Level", [](engine::Scene& s) { Quarn::Level::BuildLevelFile(s); });
}

std::string RunHeadless(const Options& options) {
    constexpr float kFrameTime = 1.0f / 60.0f;
    // Everything process-wide that a game reads starts the same, whatever ran before it.
    engine::Time::Reset();
    engine::Random::ClearScript();
    engine::Random::Seed(options.seed);
    engine::Input::Reset();
    engine::Application::ResetQuit();
    RegisterScenes();
    engine::SceneManager::LoadScene(0);

    int64_t frames = options.frames ? *options.frames
                                    : static_cast<int64_t>(std::llround(options.seconds.value_or(60.0) / kFrameTime));
    Quarn::Bot::AutoPlayer bot;
    for (int64_t i = 0; i < frames && !engine::Application::QuitRequested(); ++i) {
        engine::Input::BeginFrame();
        if (options.bot) bot.Feed(engine::SceneManager::Active());
        engine::SceneManager::Step(kFrameTime);
    }

    std::string line = Quarn::Level::Summarize(*engine::SceneManager::Active(), options.seed).dump();
    engine::SceneManager::Unload();
    engine::Input::Reset();
    return line;
}

} // namespace holdout
