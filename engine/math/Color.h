/*
 * Holds a colour as four floats, and each method or operator returns a new value rather than
 * changing its operands. Lerp clamps only its t, so channels can leave [0, 1] through the
 * constructor or the multiplications and stay there.
 */
#pragma once
#include "engine/math/Mathf.h"

#include <cstdint>

namespace engine {

// Linear RGBA colour, each channel nominally in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    // From 0xRRGGBB (alpha 1) as authored in content.
    static constexpr Color Hex(uint32_t rgb, float alpha = 1.0f) {
        // 0xFF8000 gives r = 255 / 255 = 1, g = 128 / 255, about 0.502, and b = 0. Bits above the
        // low 24 are masked off.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
    }
    static Color Lerp(Color a, Color b, float t) {
        t = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Scales alpha along with r, g and b; call WithAlpha afterwards to keep the old opacity.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
};

} // namespace engine
