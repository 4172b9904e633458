/*
 * Keeps a game clock and lets it drive the sun, the ambient light, the background sound, the
 * weather and the tint of sky and fog. Every fifth frame WorkingFrame advances CurSecond and
 * splits it into CurTime2, which the later steps read. A weather is picked by GenerateWeather,
 * kept going by RunWeather and closed by EndWeather, with CurWeather telling whether one is on.
 * The render settings are shared with whatever comes next, so their colours are noted in Start and
 * given back in OnDestroy.
 */
#include "game/TimeWeatherManager/TimeWeatherManager.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instance.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Quarn::TimeWeatherManager {

TimeWeatherManager::TimeWeatherManager() { engine::ClaimInstance(_Instance, this); }
TimeWeatherManager::~TimeWeatherManager() { engine::ReleaseInstance(_Instance, this); }

// The parts are days, hours, minutes and seconds: {1, 2, 3, 4} gives 86400 + 7200 + 180 + 4 =
// 93784.
float TimeWeatherManager::ReverseTime(engine::Vector4 time) {
    return time.x * 86400 + time.y * 3600 + time.z * 60 + time.w;
}

void TimeWeatherManager::SetTime() {
    CurSecond = ReverseTime(CurTime1);
    // The sun turns 15 degrees an hour, so hour 6 gives 0 and hour 12 gives 90.
    SunAngles = CurTime1.y * 15 - 90;
}

void TimeWeatherManager::Awake() {
    SunAngles = CurTime2.y * 15 - 90;
    CurSecond = ReverseTime(CurTime2);
    StartOpenWeather = true;
    StartCloseWeather = false;
}

void TimeWeatherManager::Start() {
    engine::RenderSettings::SetAmbientIntensity(0);
    // From here the clock runs from CurTime1, replacing the seconds that Awake took from CurTime2.
    SetTime();
    // Read before any tint or weather fog is applied, so these are the scene's own colours.
    daySky_ = engine::RenderSettings::skyColor();
    dayFog_ = engine::RenderSettings::fogColor();
    const auto& keys = ambientIntensityCurve.Keys();
    if (!keys.empty()) {
        // TintTheSky measures daylight between the lowest and highest key of the curve. Only the
        // keys are looked at, not the curve between them.
        const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end(),
                                                  [](const auto& a, const auto& b) { return a.value < b.value; });
        darkest_ = lo->value;
        brightest_ = hi->value;
    }
    for (Weather& w : weathers) {
        // Every entry counts, even a base weather or one that is not open, because the draw in
        // GenerateWeather spans the whole sum.
        AllWeathersPercentage += w.WeatherPercentage;
        if (w.BaseWeather || !w.WeatherVFXPrefab) continue;
        engine::GameObject& effect = engine::Instantiate(scene(), *w.WeatherVFXPrefab, transform().position(),
                                                         engine::Quaternion::Identity(), &transform());
        w.WeatherVFXInstance = effect.GetComponentInChildren<engine::ParticleSystem>(true);
        effect.SetActive(false);
    }
}

void TimeWeatherManager::Update() {
    if (engine::Time::FrameCount() % 5 != 0) return;
    WorkingFrame();
}

void TimeWeatherManager::WorkingFrame() {
    CurSecond += engine::Time::DeltaTime() * 86400 / (DayRealTimeMinute * 60);
    const int s = static_cast<int>(CurSecond);
    CurSecondInt = s;
    // For 93784 seconds this gives day 1, hour 26 - 24 = 2, minute 184 / 60 = 3 and second 4.
    const int days = s / 86400;
    const int hours = s / 3600 - days * 24;
    const int minutes = (s % 3600) / 60;
    const int seconds = (s % 3600) % 60;
    CurTime2 = {static_cast<float>(days), static_cast<float>(hours), static_cast<float>(minutes),
                static_cast<float>(seconds)};

    // Minutes add a quarter degree each, so the sun moves smoothly within the hour: 12:30 gives
    // 180 - 90 + 7.5 - 15 = 82.5.
    SunAngles = static_cast<float>(hours) * 15 - 90 + static_cast<float>(minutes) * 0.25f - 15;
    if (engine::Light* sun = _light.Get()) {
        sun->transform().SetEulerAngles({SunAngles, 0, 0});
        sun->intensity = DirectionIntensityCurve.Evaluate(static_cast<float>(hours));
    }
    const float ambient = ambientIntensityCurve.Evaluate(static_cast<float>(hours));
    engine::RenderSettings::SetAmbientIntensity(ambient);

    UpdateAmbientSound();
    if (!CurWeather) GenerateWeather();
    if (OPneShowTimeText) {
        if (engine::Text* t = day.Get()) t->SetText(std::to_string(days));
        if (engine::Text* t = hour.Get()) t->SetText(std::to_string(hours));
        if (engine::Text* t = min.Get()) t->SetText(std::to_string(minutes));
        if (engine::Text* t = sen.Get()) t->SetText(std::to_string(seconds));
    }
    if (CurWeather) {
        RunWeather();
    } else if (StartCloseWeather) {
        // Re-arms the opening step of RunWeather once a working frame passes with no weather after
        // one has ended.
        StartOpenWeather = true;
        StartCloseWeather = false;
    }
    // Last, over what a weather's fog set or gave back.
    if (TintSky) TintTheSky(ambient);
}

void TimeWeatherManager::TintTheSky(float ambient) {
    const float range = brightest_ - darkest_;
    // Places the ambient light between the curve's extremes: with keys from 0.2 to 1, a value of
    // 0.6 is half daylight. A flat or empty curve counts as full day, which also avoids dividing
    // by zero.
    float daylight = range > 0 ? (ambient - darkest_) / range : 1;
    // The curve may swing past its keys, so the share is held within 0 and 1.
    daylight = daylight < 0 ? 0 : (daylight > 1 ? 1 : daylight);
    // While a weather's fog is on, its colour stands in for the day fog and darkens towards night
    // in the same way.
    const bool weatherFog = CurWeather && CurWeather->OpenFog && savedFog_;
    const engine::Color fog = weatherFog ? CurWeather->FogColor : dayFog_;
    engine::RenderSettings::SetSkyColor(engine::Color::Lerp(NightSkyColor, daySky_, daylight));
    tinted_ = true;
    engine::RenderSettings::SetFogColor(engine::Color::Lerp(NightFogColor, fog, daylight));
}

void TimeWeatherManager::OnDestroy() {
    // Must come before the colours are reset: the fog colour it gives back may itself be a tinted
    // one.
    ClearFog();
    // The render settings outlive the scene: the next one starts in the scene's own colours.
    if (tinted_) {
        engine::RenderSettings::SetSkyColor(daySky_);
        engine::RenderSettings::SetFogColor(dayFog_);
    }
}

void TimeWeatherManager::RunWeather() {
    Weather& w = *CurWeather;
    if (StartOpenWeather) {
        StartTime = CurTime2;
        // Despite its name this is a moment on the clock, not a length: a weather of 1800 seconds
        // begun at 3600 ends after 5400.
        EndWeatherDuration = ReverseTime(StartTime) + WeatherDuration;
        StartOpenWeather = false;
        StartCloseWeather = true;
        ++weathersSeen[w.WeatherName];
        if (w.OpenFog) ThickenFog(w);
    }
    if (engine::ParticleSystem* effect = w.WeatherVFXInstance.Get()) {
        engine::GameObject& go = effect->gameObject();
        if (!go.activeSelf()) go.SetActive(true);
        if (const engine::GameObject* follow = Play.Get())
            go.transform().SetPosition(follow->transform().position() + w.PositionOffest);
    }
    auto& audio = scene().Service<engine::AudioManager>();
    // Started again whenever it has run out, so the sound lasts as long as the weather.
    if (!w.WeatherSound.empty() && !audio.IsPlaying(w.WeatherSound)) audio.Play(w.WeatherSound, w.WeatherVolume);

    const float now = ReverseTime(CurTime2);
    // A clock set back to before the start ends the weather too; otherwise it would last until the
    // clock caught up.
    if (now < ReverseTime(StartTime) || now > EndWeatherDuration) EndWeather();
}

void TimeWeatherManager::EndWeather() {
    Weather& w = *CurWeather;
    if (engine::ParticleSystem* effect = w.WeatherVFXInstance.Get()) effect->gameObject().SetActive(false);
    if (!w.WeatherSound.empty()) scene().Service<engine::AudioManager>().StopAll(w.WeatherSound);
    ClearFog();
    // Cleared last, since w refers to the weather it points to.
    CurWeather = nullptr;
}

void TimeWeatherManager::ThickenFog(const Weather& w) {
    using engine::RenderSettings;
    // Saved only when nothing is saved yet, so a weather's own fog is never taken for the scene's.
    if (!savedFog_)
        savedFog_ = SavedFog{RenderSettings::fog(), RenderSettings::fogColor(), RenderSettings::fogStart(),
                             RenderSettings::fogEnd(), RenderSettings::fogDensity()};
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(w.FogColor);
    // The camera looks down on the player from some way off: the fog begins a little short of what it
    // follows, so the player and the creatures beside it stay clear, and closes in past them: from a light
    // haze at the view's edges at strength 0 to a wall of fog a few metres past the player at 1.
    float focus = 20;
    const engine::Camera* camera = engine::Camera::Main();
    if (const engine::GameObject* follow = Play.Get(); camera && follow)
        focus = (camera->transform().position() - follow->transform().position()).Magnitude();
    // With the camera 20 away the fog starts at 17 and ends at 74 for strength 0 or 24 for
    // strength 1. The start never drops below 1, however near the camera is.
    RenderSettings::SetFogDistances(std::max(1.0f, focus - 3), focus + 4 + 50 * (1 - w.FogStrength));
    RenderSettings::SetFogDensity(0.55f + 0.45f * w.FogStrength);
}

void TimeWeatherManager::ClearFog() {
    // With nothing saved there is nothing to undo, so EndWeather and OnDestroy can both call this
    // freely.
    if (!savedFog_) return;
    engine::RenderSettings::SetFog(savedFog_->on);
    engine::RenderSettings::SetFogColor(savedFog_->color);
    engine::RenderSettings::SetFogDistances(savedFog_->start, savedFog_->end);
    engine::RenderSettings::SetFogDensity(savedFog_->density);
    savedFog_.reset();
}

void TimeWeatherManager::UpdateAmbientSound() {
    auto& audio = scene().Service<engine::AudioManager>();
    const int hours = static_cast<int>(CurTime2.y);
    // Compares whole hours, so day lasts from 6:00 through 18:59.
    if (hours >= 6 && hours <= 18) {
        _timeSlot = TimeSlot::day;
        if (!DaySound.empty() && !audio.IsPlaying(DaySound)) {
            audio.Play(DaySound, DayVolume);
            // The other sound is faded only at the moment this one starts, not on every pass.
            if (!NightSound.empty()) audio.FadeOutAll(NightSound, 3);
        }
    } else {
        _timeSlot = TimeSlot::night;
        if (!NightSound.empty() && !audio.IsPlaying(NightSound)) {
            audio.Play(NightSound, NightVolume);
            if (!DaySound.empty()) audio.FadeOutAll(DaySound, 3);
        }
    }
}

// The walk keeps its quirks on purpose: an entry matches when the draw is above the previous entry's
// own weight (not the running sum), so later entries win most draws; a base weather ends the walk.
void TimeWeatherManager::GenerateWeather() {
    if (weathers.empty()) return;
    const int r = engine::Random::Range(1, AllWeathersPercentage);
    Weather* picked = nullptr;
    float sum = 0;
    for (size_t i = 0; i < weathers.size(); ++i) {
        Weather& w = weathers[i];
        sum += static_cast<float>(w.WeatherPercentage);
        if (i == 0) {
            if (r <= w.WeatherPercentage && w.OpenWeather) picked = &w;
            continue;
        }
        // With weights 50, 30 and 20, a draw of 40 first picks entry 0, fails entry 1 because 40
        // is not above 50, then matches entry 2 because it is above 30 and within 100; entry 2
        // wins.
        if (!(static_cast<float>(r) <= sum && r > weathers[i - 1].WeatherPercentage)) continue;
        // A pick made by an earlier entry still stands.
        if (w.BaseWeather) break;
        if (w.OpenWeather) picked = &w;
    }
    // CurWeather stays null, so the next working frame draws again.
    if (!picked) return;
    // Points into weathers, so that vector must not grow or shrink while a weather is on.
    CurWeather = picked;
    WeatherDuration = engine::Random::Range(picked->WeatherDuration.x, picked->WeatherDuration.y);
}

} // namespace Quarn::TimeWeatherManager
