/*
 * Turns floats into display text, with "0" as the fallback for values that cannot be written.
 */
#include "game/Ui/UiNumbers.h"

#include <charconv>
#include <cmath>

namespace Quarn::Ui {

std::string ShortFloat(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string WholeNumber(float value) {
    // NaN and the infinities have no integer value to convert to.
    if (!std::isfinite(value)) return "0";
    const double t = std::trunc(static_cast<double>(value));
    if (t == 0) return "0"; // no "-0"
    return std::to_string(static_cast<long long>(t));
}

} // namespace Quarn::Ui
