#include "engine/assets/Settings.h"

#include "engine/assets/Json.h"
#include "engine/core/SceneManager.h"

namespace engine {

std::filesystem::path Settings::DefaultFile() { return std::filesystem::path(Application::DataPath()) / "settings.json"; }

Settings Settings::Load(const std::filesystem::path& file) {
    Settings s;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return s;
    JsonNode j = LoadJsonFile(file);
    if (!j.IsObject()) j.Fail("expected an object of settings");
    static const std::vector<std::string_view> known = {"windowWidth", "windowHeight", "fullscreen", "frameLimit",
                                                         "musicVolume", "soundVolume", "fontPath",  "adProvider",
                                                         "adAppKey",    "adSeconds"};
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
    return s;
}

} // namespace engine
