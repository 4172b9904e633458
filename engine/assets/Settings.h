#pragma once
// The player's settings, read from settings.json in the data folder (absent file: defaults).
#include <filesystem>
#include <string>

namespace engine {

struct Settings {
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    int frameLimit = 60;
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    // A CJK font file; empty: look for one on the system.
    std::string fontPath;
    // Configuration of the advert provider; "simulated" runs the built-in one.
    std::string adProvider = "simulated";
    std::string adAppKey;
    float adSeconds = 3.0f;

    // Throws ContentError naming the file and field when a value is wrong.
    static Settings Load(const std::filesystem::path& file);
    static std::filesystem::path DefaultFile();
};

} // namespace engine
