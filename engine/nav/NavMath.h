#pragma once
// Roundings and lengths the crowd step takes many times a frame, made without calls into the maths
// library, and giving exactly what the library's forms give, so that a run comes out the same.
#include <climits>
#include <cmath>

namespace engine::navmath {

// static_cast<int>(std::floor(v)), for every float: a NaN or a value outside int gives what that
// conversion gives (INT_MIN on this machine) rather than one off it.
inline int FloorToInt(float v) {
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) && i != INT_MIN ? i - 1 : i;
}

// static_cast<int>(std::ceil(v)), for every float, in the same way.
inline int CeilToInt(float v) {
    const int i = static_cast<int>(v);
    return v > static_cast<float>(i) && i != INT_MIN ? i + 1 : i;
}

// std::hypot(x, z) as the C library computes it for finite floats: the squares summed and rooted in
// double, then rounded to float; anything else goes to the library.
inline float PlanarLength(float x, float z) {
    if (std::isfinite(x) && std::isfinite(z))
        return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z));
    return std::hypot(x, z);
}

} // namespace engine::navmath
