#pragma once
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <string>

namespace engine {
class ParticleSystem;
class Template;
} // namespace engine

namespace Quarn::TimeWeatherManager {

// One entry of the weather table.
struct Weather {
    std::string WeatherName;
    bool OpenWeather = true;
    engine::Vector2 WeatherDuration; // shortest and longest, game seconds
    float CurWeatherDuration = 0;
    bool BaseWeather = false;
    int WeatherPercentage = 0;
    float LightStrength = 1;
    engine::Color LightColor = engine::Color::White();
    float EnvironmentStrength = 1;
    engine::Color EnvironmentColor = engine::Color::White();
    // The view thickens while a weather with fog runs: FogStrength is the fog's density.
    bool OpenFog = false;
    float FogStrength = 0;
    engine::Color FogColor = engine::Color::White();
    const engine::Template* WeatherVFXPrefab = nullptr;
    engine::Ref<engine::ParticleSystem> WeatherVFXInstance;
    bool PlayCenter = false;
    engine::Vector3 PositionOffest;
    std::string WeatherSound;
    float WeatherVolume = 1;
    bool IsOverride = false;
};

} // namespace Quarn::TimeWeatherManager
