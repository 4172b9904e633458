/*
 * Tells day from night for the choice of ambient sound.
 */
#pragma once

namespace Quarn::TimeWeatherManager {

enum class TimeSlot { day = 0, night = 1 };

} // namespace Quarn::TimeWeatherManager
