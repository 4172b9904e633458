// holdout_headless for the browser: the headless game of the desktop's `holdout --headless`, with the same
// options (the page passes them from its address: ?seconds=60&seed=3&bot=1), over the content preloaded
// at /content. It prints the JSON summary as its last line.
#include "app/Headless.h"
#include "app/Options.h"
#include "engine/assets/Json.h"
#include "engine/assets/Settings.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    holdout::Options options;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        args.insert(args.begin(), "--headless");
        options = holdout::ParseOptions(args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "holdout: %s\n", e.what());
        return 2;
    }
    engine::Content::SetRoot(options.contentDir.empty() ? "/content" : options.contentDir);
    try {
        engine::Settings settings;
        settings.tutorial = false;
        const std::string summary = holdout::RunHeadless(options, settings);
        std::cout << summary << std::endl;
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "holdout: bad content: %s\n", e.what());
        return 1;
    }
    return 0;
}
