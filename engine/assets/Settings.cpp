/*
 * Reads, checks and writes the player's settings as JSON. Load and Parse differ only in where the
 * text comes from: both hand a parsed node to FromJson, which lays the given values over the
 * struct's defaults and fails on a value it rejects. ToJson goes the other way, and Save puts its
 * full form on disk. The key names occur in both directions and must agree, or a saved file would
 * not load again.
 */
#include "engine/assets/Settings.h"

#include "engine/assets/Json.h"
#include "engine/core/SceneManager.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

std::filesystem::path Settings::DefaultFile() { return std::filesystem::path(Application::DataPath()) / "settings.json"; }

namespace {

// The network's enciphered configuration is longer than a plain text setting.
constexpr size_t kMaxMediationConfig = 16384;

Settings FromJson(const JsonNode& j) {
    Settings s;
    if (!j.IsObject()) j.Fail("expected an object of settings");
    // A new setting needs an entry here as well as a read below and a place in ToJson; a key that
    // is saved but not listed would make the next Load fail.
    static const std::vector<std::string_view> known = {"windowWidth", "windowHeight", "fullscreen", "frameLimit",
                                                         "musicVolume", "soundVolume", "fontPath",  "adProvider",
                                                         "adAppKey",    "adSeconds",     "difficulty", "tutorial",
                                                         "adMediationConfig"};
    for (const auto& [key, value] : j.Members())
        if (std::find(known.begin(), known.end(), key) == known.end()) value.Fail("unknown setting");
    s.windowWidth = j.IntOr("windowWidth", s.windowWidth, 320, 16384);
    s.windowHeight = j.IntOr("windowHeight", s.windowHeight, 240, 16384);
    s.fullscreen = j.Bool("fullscreen", s.fullscreen);
    s.frameLimit = j.IntOr("frameLimit", s.frameLimit, 0, 1000);
    s.musicVolume = j.FloatOr("musicVolume", s.musicVolume, 0, 1);
    s.soundVolume = j.FloatOr("soundVolume", s.soundVolume, 0, 1);
    s.fontPath = j.String("fontPath", s.fontPath);
    s.adProvider = j.String("adProvider", s.adProvider);
    s.adAppKey = j.String("adAppKey", s.adAppKey);
    s.adSeconds = j.FloatOr("adSeconds", s.adSeconds, 0, 120);
    if (j.Has("adMediationConfig")) {
        const JsonNode node = j["adMediationConfig"];
        s.adMediationConfig = node.AsString(kMaxMediationConfig);
        // Parsing with exceptions off yields a discarded value for broken text, which is_object()
        // then refuses, so bad syntax ends in the same message as a wrong shape. contains() has to
        // come before each [] because indexing a const object by an absent key is undefined.
        const nlohmann::json config = nlohmann::json::parse(s.adMediationConfig, nullptr, false);
        if (!config.is_object() || !config.contains("cypher") || !config["cypher"].is_number() ||
            !config.contains("message") || !config["message"].is_string())
            node.Fail("expected the JSON text of an object with a number \"cypher\" and a text \"message\"");
    }
    s.tutorial = j.Bool("tutorial", s.tutorial);
    if (j.Has("difficulty")) s.difficulty = j["difficulty"].AsChoice({"normal", "harsh"}) == 0 ? "normal" : "harsh";
    return s;
}

} // namespace

Settings Settings::Load(const std::filesystem::path& file) {
    // With an error code, exists() returns false when the path cannot be examined, so that case
    // gives the defaults too.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return Settings{};
    return FromJson(LoadJsonFile(file));
}

Settings Settings::Parse(const std::string& text, const std::string& source) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        throw ContentError(source, "$", "the settings are not valid JSON");
    }
    return FromJson(JsonNode(value, source));
}

nlohmann::json Settings::ToJson(bool withSecrets) const {
    nlohmann::json j = {{"windowWidth", windowWidth},   {"windowHeight", windowHeight}, {"fullscreen", fullscreen},
                        {"frameLimit", frameLimit},     {"musicVolume", musicVolume},   {"soundVolume", soundVolume},
                        {"fontPath", fontPath},         {"adProvider", adProvider},     {"adSeconds", adSeconds},
                        {"difficulty", difficulty},     {"tutorial", tutorial}};
    if (withSecrets) {
        j["adAppKey"] = adAppKey;
        // An empty text is left out, since FromJson would refuse it as not being a JSON object.
        if (!adMediationConfig.empty()) j["adMediationConfig"] = adMediationConfig;
    }
    return j;
}

bool Settings::Save(const std::filesystem::path& file, std::string& error) const {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The text goes to a sibling such as settings.json.new first, so the old file stays untouched
    // until the rename. The inner block closes the stream before that, as Windows may refuse to
    // rename an open file.
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << ToJson(true).dump(2) << '\n';
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = "cannot replace " + file.string();
        return false;
    }
    return true;
}

} // namespace engine
