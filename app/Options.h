#pragma once
// Command-line options of the holdout executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace holdout {

struct Options {
    bool help = false;
    bool headless = false;
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    uint64_t seed = 1;
    std::string contentDir;
    std::string logFile;
    std::string settingsFile;
    std::string screenshot;
    bool stats = false;
    bool bot = false;
    // Random touches, taps and keys instead of a player (robustness runs).
    bool monkey = false;
    // Headless: start a new game whenever one ends, until the time is up, and report on the run.
    bool loop = false;
    // Write every input of the game to this file / play a recorded game again.
    std::string record;
    std::string replay;
};

// Throws std::invalid_argument with a message naming the bad option or value.
Options ParseOptions(const std::vector<std::string>& args);
const char* Usage();

} // namespace holdout
