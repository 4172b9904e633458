#pragma once
// A float as the player reads it: its shortest exact form (1.5, 3, 0.25).
#include <charconv>
#include <string>

namespace Quarn::Ui {

inline std::string ShortFloat(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

} // namespace Quarn::Ui
