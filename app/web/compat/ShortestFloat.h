#pragma once
// The shortest text that reads back as the same float or double, in the form std::to_chars(first, last,
// value) gives: the fewest significant digits that round-trip, written plain or with an exponent,
// whichever is shorter (plain on a tie); "inf", "-inf", "nan". For toolchains whose libc++ lacks the
// floating-point std::to_chars (see charconv beside this file); the desktop tests compare it with the
// real one.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace holdout::compat {

// Writes into [first, last); returns the end, or nullptr when the text does not fit.
template <class Float>
char* ShortestFloat(char* first, char* last, Float value) {
    std::string text;
    if (std::signbit(value) && !std::isnan(value)) text = "-";
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (value == 0) {
        text += "0";
    } else {
        const Float magnitude = std::fabs(value);
        constexpr int kMaxDigits = sizeof(Float) == 4 ? 9 : 17;
        char buffer[48];
        for (int digits = 1; digits <= kMaxDigits; ++digits) {
            std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(magnitude));
            const Float back = sizeof(Float) == 4 ? static_cast<Float>(std::strtof(buffer, nullptr))
                                                  : static_cast<Float>(std::strtod(buffer, nullptr));
            if (back == magnitude) break;
        }
        // buffer: d[.ddd]e±XX
        const char* e = std::strchr(buffer, 'e');
        std::string mantissa;
        for (const char* c = buffer; c < e; ++c)
            if (*c != '.') mantissa += *c;
        while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
        const int exponent = std::atoi(e + 1);
        std::string scientific(1, mantissa[0]);
        if (mantissa.size() > 1) {
            scientific += '.';
            scientific.append(mantissa, 1, std::string::npos);
        }
        const int absExponent = exponent < 0 ? -exponent : exponent;
        scientific += exponent < 0 ? "e-" : "e+";
        if (absExponent < 10) scientific += '0';
        scientific += std::to_string(absExponent);
        std::string plain;
        const size_t count = mantissa.size();
        if (exponent < 0) {
            plain = "0.";
            plain.append(static_cast<size_t>(-exponent - 1), '0');
            plain += mantissa;
        } else if (count <= static_cast<size_t>(exponent) + 1) {
            // A whole number is written with all its own digits (as wide as the shortest digits padded).
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
            plain = whole;
        } else {
            plain.assign(mantissa, 0, static_cast<size_t>(exponent) + 1);
            plain += '.';
            plain.append(mantissa, static_cast<size_t>(exponent) + 1, std::string::npos);
        }
        text += plain.size() <= scientific.size() ? plain : scientific;
    }
    if (static_cast<size_t>(last - first) < text.size()) return nullptr;
    std::memcpy(first, text.data(), text.size());
    return first + text.size();
}

} // namespace holdout::compat
