/*
 * Numbers the kinds of surroundings; the values are positions in kAmbientTypeNames, so both must
 * keep the same order.
 */
#pragma once

namespace Quarn::Manager {

enum class AmbientType {
    city_light_rain = 0,
    city_heavy_rain = 1,
    city_daytime = 2,
    city_night = 3,
    Desert = 4,
    jungle_light_rain = 5,
    jungle_heavy_rain = 6,
};

} // namespace Quarn::Manager
