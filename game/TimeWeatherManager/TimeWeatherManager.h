#pragma once
// The level's clock of days, hours, minutes and seconds. From it the sun turns, the sun's and the
// ambient light's intensities follow two curves over the hour, the day and night ambience sounds take
// turns, the clock labels are written and now and then a weather starts: a particle effect that follows
// the player with a looping sound, for a random time. All of it on one frame in five.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Curve.h"
#include "engine/math/Vector.h"
#include "game/TimeWeatherManager/TimeSlot.h"
#include "game/TimeWeatherManager/Weather.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Light;
class Text;
} // namespace engine

namespace Quarn::TimeWeatherManager {

class TimeWeatherManager : public engine::Component {
public:
    static inline TimeWeatherManager* _Instance = nullptr;

    TimeWeatherManager();
    ~TimeWeatherManager() override;

    engine::Vector4 CurTime2; // x day, y hour, z minute, w second
    engine::Vector4 CurTime1; // the start time
    float DayRealTimeMinute = 1;
    engine::Ref<engine::Light> _light;
    engine::Ref<engine::GameObject> Play;
    engine::Curve DirectionIntensityCurve;
    engine::Curve ambientIntensityCurve;
    std::string DaySound;
    float DayVolume = 1;
    std::string NightSound;
    float NightVolume = 1;
    TimeSlot _timeSlot = TimeSlot::day;
    std::vector<Weather> weathers;
    bool OPneShowTimeText = false;
    engine::Ref<engine::Text> day, hour, min, sen;
    bool IsDay = true;
    // The colour behind everything and the scene's fog colour follow day and night with the ambient
    // curve: the scene's own colours where it is highest, these where it is lowest, blended between.
    bool TintSky = false;
    engine::Color NightSkyColor = engine::Color::Black();
    engine::Color NightFogColor = engine::Color::Black();

    // How many times each weather started, by name (for the game's summary).
    std::map<std::string, int> weathersSeen;

    void SetTime();
    static float ReverseTime(engine::Vector4 time);
    void UpdateAmbientSound();
    void GenerateWeather();

    // The running weather, or null.
    const Weather* CurrentWeather() const { return CurWeather; }
    float CurrentSecond() const { return CurSecond; }
    float SunAngle() const { return SunAngles; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void WorkingFrame();
    void RunWeather();
    void EndWeather();
    // A weather with fog thickens the view while it runs; the scene's own fog comes back after it.
    void ThickenFog(const Weather& w);
    void ClearFog();
    // Sky and fog colours for the light of the hour `ambient` (the ambient curve's value).
    void TintTheSky(float ambient);

    struct SavedFog {
        bool on;
        engine::Color color;
        float start, end, density;
    };
    std::optional<SavedFog> savedFog_;
    // The scene's own (daylight) sky and fog colours, and the ambient curve's range.
    engine::Color daySky_, dayFog_;
    float darkest_ = 0, brightest_ = 0;
    bool tinted_ = false;

    int GameConvertSecond = 0;
    float CurSecond = 0;
    int CurSecondInt = 0;
    float SunAngles = 0;
    Weather* CurWeather = nullptr;
    engine::Vector4 StartTime;
    bool StartOpenWeather = true;
    bool StartCloseWeather = false;
    float WeatherDuration = 0;
    float WeatherRemainingDuration = 0;
    float EndWeatherDuration = 0;
    int AllWeathersPercentage = 0;
};

} // namespace Quarn::TimeWeatherManager
