#pragma once
// Roundings and lengths the crowd step takes many times a frame, made without calls into the maths
// library, and giving exactly what the library's forms give, so that a run comes out the same.
#include <climits>
#include <cmath>

namespace engine::navmath {

// Whether static_cast<int> of v's floor or ceiling is defined: v is a number within int's range.
inline bool InIntRange(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

// static_cast<int>(std::floor(v)) for every float within int's range. A NaN, an infinity or a value beyond
// int gives INT_MIN: converting it is undefined, and INT_MIN is what the x86 conversion the crowd step
// used to take gives, so a run is the same on every processor.
inline int FloorToInt(float v) {
    if (!InIntRange(v)) return INT_MIN;
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// static_cast<int>(std::ceil(v)), in the same way.
inline int CeilToInt(float v) {
    if (!InIntRange(v)) return INT_MIN;
    const int i = static_cast<int>(v);
    return v > static_cast<float>(i) ? i + 1 : i;
}

// std::hypot(x, z) as the C library computes it for finite floats: the squares summed and rooted in
// double, then rounded to float; anything else goes to the library.
inline float PlanarLength(float x, float z) {
    if (std::isfinite(x) && std::isfinite(z))
        return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z));
    return std::hypot(x, z);
}

} // namespace engine::navmath
