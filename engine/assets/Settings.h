#pragma once
// The player's settings, read from settings.json in the data folder (absent file: defaults).
#include <nlohmann/json_fwd.hpp>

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
    // The advert network's mediation configuration (a JSON object with a number "cypher" and a text
    // "message"); empty: the game's own.
    std::string adMediationConfig;
    // How hard the waves come: "normal" or "harsh".
    std::string difficulty = "normal";
    // Whether the first game of a run opens with the tutorial.
    bool tutorial = true;

    // Throws ContentError naming the file and field when a value is wrong.
    static Settings Load(const std::filesystem::path& file);
    // The same rules over JSON text; `source` names it in messages.
    static Settings Parse(const std::string& text, const std::string& source);
    // Every setting as JSON; secrets (the advert key) only when asked for.
    nlohmann::json ToJson(bool withSecrets) const;
    // Writes every setting (secrets too: the file is the player's own) to `file`, replacing it whole
    // or not at all; false with the reason in `error` when it cannot.
    bool Save(const std::filesystem::path& file, std::string& error) const;
    static std::filesystem::path DefaultFile();
};

} // namespace engine
