// holdout: the game. See --help.
#include "app/Headless.h"
#include "app/Options.h"
#include "app/Recording.h"
#include "app/window/Window.h"
#include "engine/ads/AdProvider.h"
#include "engine/assets/Json.h"
#include "engine/assets/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

int main(int argc, char** argv) {
    holdout::Options options;
    try {
        options = holdout::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "holdout: %s\n%s", e.what(), holdout::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(holdout::Usage(), stdout);
        return 0;
    }
    if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile)) {
        std::fprintf(stderr, "holdout: cannot write the log file %s\n", options.logFile.c_str());
        return 2;
    }
    engine::Application::SetCachePath(engine::Application::DefaultCachePath());
    if (!options.contentDir.empty())
        engine::Content::SetRoot(options.contentDir);
    else if (!engine::Content::Locate(argv[0])) {
        std::fprintf(stderr, "holdout: cannot find the content folder; pass --content DIR\n");
        return 1;
    }

    // A settings file asked for by name must be there; only the default one may be missing (a first run).
    if (std::error_code ec;
        !options.settingsFile.empty() && !std::filesystem::is_regular_file(options.settingsFile, ec)) {
        std::fprintf(stderr, "holdout: --settings: there is no settings file %s\n",
                     options.settingsFile.c_str());
        return 2;
    }
    try {
        engine::Settings settings = engine::Settings::Load(options.settingsFile.empty()
                                                               ? engine::Settings::DefaultFile()
                                                               : std::filesystem::path(options.settingsFile));
        std::optional<engine::InputRecording> replay;
        if (!options.replay.empty()) {
            replay = holdout::LoadReplay(options.replay, settings);
            options.seed = replay->seed;
        }
        // The tutorial is for a person at the window: runs without one, and the autoplayer, skip it
        // (a replay keeps what its recording had).
        if ((options.headless || options.bot) && !replay) settings.tutorial = false;
        if (!options.headless) {
            engine::ads::AdConfig ads = holdout::AdConfigFrom(settings, true);
            // A recorded or replayed game takes each reward on a fixed frame, as a headless one does, so
            // that the two end the same way.
            if (!options.record.empty() || replay) ads.waitForReports = true;
            engine::ads::Ads::Configure(ads);
            return holdout::RunWindowed(options, settings, replay ? &*replay : nullptr);
        }
        const std::string summary = holdout::RunHeadless(options, settings, replay ? &*replay : nullptr);
        std::cout << summary << std::endl;
        // A replay that ends otherwise than its recording did has found a difference worth knowing of.
        if (replay && !replay->summary.empty() && replay->summary != summary) {
            std::fprintf(stderr, "holdout: the replay of %s ended otherwise than the recorded game:\n  recorded %s\n",
                         options.replay.c_str(), replay->summary.c_str());
            return 3;
        }
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "holdout: bad content: %s\n", e.what());
        return 1;
    } catch (const engine::RecordingError& e) {
        std::fprintf(stderr, "holdout: %s\n", e.what());
        return 1;
    }
    return 0;
}
