/*
 * Turns a time fraction into a way fraction and reads such easings from JSON content. Evaluate
 * clamps the time, settles the exact ends, then picks a formula by type; the helpers above it hold
 * the shapes that several types share. A single name table serves lookup, printing and the error
 * text for unknown names, so its order is tied to the enum.
 */
#include "engine/tween/Ease.h"

#include "engine/assets/Json.h"
#include "engine/math/Mathf.h"

#include <array>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

float PowIn(float t, float p) {
    return std::pow(t, p);
}
float PowOut(float t, float p) {
    return 1 - std::pow(1 - t, p);
}
// Both halves give 0.5 at t = 0.5, so the curve has no jump there. With p = 2, t = 0.25 gives 2 *
// 0.0625 = 0.125.
float PowInOut(float t, float p) {
    return t < 0.5f ? std::pow(2.0f, p - 1) * std::pow(t, p) : 1 - std::pow(-2 * t + 2, p) / 2;
}

// Four parabolas that touch 1 where they meet. As n is d squared, the first reaches 1 at t = 1 /
// d; the later ones dip to 0.75, 0.9375 and 0.984375 in their middles, each bounce a quarter as
// deep as the one before.
float BounceOut(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The phase shift that makes an elastic ease start at 0 for the given amplitude.
float ElasticShift(float& amplitude, float period) {
    // Below 1, asin(1 / amplitude) has no value, so the caller's amplitude is raised through the
    // reference. The shift is then that of asin(1), a quarter period: 0.075 for a period of 0.3.
    if (amplitude < 1) {
        amplitude = 1;
        return period / 4;
    }
    return period / kTwoPi * std::asin(1 / amplitude);
}

float ElasticIn(float t, float amplitude, float period) {
    float s = ElasticShift(amplitude, period);
    float u = t - 1;
    return -(amplitude * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / period));
}

// At t = 0 the shift makes the sine -1 / amplitude, so the product is -1 and the sum 0.
float ElasticOut(float t, float amplitude, float period) {
    float s = ElasticShift(amplitude, period);
    return amplitude * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}

// Here u runs from -1 to 1, and both branches give 0.5 at u = 0.
float ElasticInOut(float t, float amplitude, float period) {
    float s = ElasticShift(amplitude, period);
    float u = 2 * t - 1;
    float wave = std::sin((u - s) * kTwoPi / period);
    if (u < 0) return -0.5f * amplitude * std::pow(2.0f, 10 * u) * wave;
    return 0.5f * amplitude * std::pow(2.0f, -10 * u) * wave + 1;
}

// The pulse is 0 at each multiple of 1 / flashes. Two flashes peak at u = 0.25 and 0.75 and are
// back at 0 at 0.5 and 1.
float FlashPulse(float u, int flashes) {
    float s = std::sin(kPi * static_cast<float>(flashes) * u);
    return s * s;
}

// Indexed by the enum's value, so the order must match the enum's; Curve comes last there and has
// no entry.
constexpr std::array<std::string_view, 35> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce", "Flash",     "InFlash",   "OutFlash",   "InOutFlash",
};
// This checks only the count: two swapped names would still compile.
static_assert(kNames.size() == static_cast<size_t>(Ease::Curve));

} // namespace

float Easing::Evaluate(float t) const {
    if (!(t > 0)) t = 0; // also NaN
    if (t > 1) t = 1;
    const bool isFlash =
        type == Ease::Flash || type == Ease::InFlash || type == Ease::OutFlash || type == Ease::InOutFlash;
    // Some formulas only come near their ends: InExpo at 0 would give 2^-10, about 0.001. Curve is
    // left out because its keys decide its end values.
    if (type != Ease::Curve && type != Ease::Linear) {
        if (t == 0) return 0;
        if (t == 1) return isFlash ? 0 : 1;
    }
    const float s = overshoot;
    // The period is a divisor in the elastic formulas, so zero, negative and NaN fall back to 0.3.
    const float wave = period > 0 ? period : 0.3f;
    switch (type) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
        return std::sin(t * kHalfPi);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
        return PowIn(t, 2);
    case Ease::OutQuad:
        return PowOut(t, 2);
    case Ease::InOutQuad:
        return PowInOut(t, 2);
    case Ease::InCubic:
        return PowIn(t, 3);
    case Ease::OutCubic:
        return PowOut(t, 3);
    case Ease::InOutCubic:
        return PowInOut(t, 3);
    case Ease::InQuart:
        return PowIn(t, 4);
    case Ease::OutQuart:
        return PowOut(t, 4);
    case Ease::InOutQuart:
        return PowInOut(t, 4);
    case Ease::InQuint:
        return PowIn(t, 5);
    case Ease::OutQuint:
        return PowOut(t, 5);
    case Ease::InOutQuint:
        return PowInOut(t, 5);
    case Ease::InExpo:
        return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack:
        // Dips below 0 first: with the default overshoot, t = 0.5 gives about 0.338 - 0.425 =
        // -0.088.
        return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
        float u = t - 1;
        return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
        // Whatever c is, both halves give 0.5 at t = 0.5.
        float c = s * 1.525f;
        if (t < 0.5f) return (4 * t * t * ((c + 1) * 2 * t - c)) / 2;
        float u = 2 * t - 2;
        return (u * u * ((c + 1) * u + c) + 2) / 2;
    }
    case Ease::InElastic:
        return ElasticIn(t, amplitude, wave);
    case Ease::OutElastic:
        return ElasticOut(t, amplitude, wave);
    case Ease::InOutElastic:
        return ElasticInOut(t, amplitude, wave);
    case Ease::InBounce:
        return 1 - BounceOut(1 - t);
    case Ease::OutBounce:
        return BounceOut(t);
    case Ease::InOutBounce:
        // Each half plays a whole bounce in half the time and over half the way.
        return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    case Ease::Flash:
        // With zero flashes the sine would stay 0 and nothing would show, so at least one is
        // played.
        return FlashPulse(t, flashes < 1 ? 1 : flashes);
    case Ease::InFlash:
        // Bending the time moves the peaks: two flashes now peak at t = 0.5 and about 0.87, where
        // t * t is 0.25 and 0.75.
        return FlashPulse(PowIn(t, 2), flashes < 1 ? 1 : flashes);
    case Ease::OutFlash:
        return FlashPulse(PowOut(t, 2), flashes < 1 ? 1 : flashes);
    case Ease::InOutFlash:
        return FlashPulse(PowInOut(t, 2), flashes < 1 ? 1 : flashes);
    case Ease::Curve:
        return curve.Empty() ? t : curve.Evaluate(t);
    }
    return t;
}

float EaseValue(Ease ease, float t) {
    return Easing(ease).Evaluate(t);
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view("Curve");
}

namespace {

// There is no return after Fail, so this relies on Fail not coming back.
Ease ReadEaseName(const JsonNode& node) {
    std::string name = node.AsString();
    if (auto e = EaseFromName(name)) return *e;
    std::string known;
    for (std::string_view n : kNames) {
        if (!known.empty()) known += ", ";
        known += n;
    }
    node.Fail("unknown ease \"" + name + "\" (expected one of " + known + ")");
}

} // namespace

Easing ReadEasing(const JsonNode& node) {
    if (node.raw().is_string()) return Easing(ReadEaseName(node));
    if (!node.IsObject()) node.Fail("expected an ease name or an object with \"ease\" or \"curve\"");
    // When an object holds both "curve" and "ease", the curve wins and the ease is not read.
    if (node.Has("curve")) {
        JsonNode keys = node["curve"];
        if (!keys.IsArray() || keys.Size() == 0) keys.Fail("expected a non-empty array of curve keys");
        Curve curve;
        for (const JsonNode& k : keys.Elements()) {
            if (!k.IsArray() || (k.Size() != 2 && k.Size() != 4))
                k.Fail("expected a curve key [time, value] or [time, value, inTangent, outTangent]");
            CurveKey key;
            key.time = k.At(0).AsFloat();
            key.value = k.At(1).AsFloat();
            // A key of two numbers keeps the tangents a CurveKey starts with.
            if (k.Size() == 4) {
                key.inTangent = k.At(2).AsFloat();
                key.outTangent = k.At(3).AsFloat();
            }
            curve.AddKey(key);
        }
        return Easing(std::move(curve));
    }
    // All the parameters are read whatever the ease, though Evaluate uses only those of its
    // family. An absent one keeps the Easing default.
    Easing e(ReadEaseName(node["ease"]));
    e.overshoot = node.FloatOr("overshoot", e.overshoot);
    e.amplitude = node.FloatOr("amplitude", e.amplitude, 1.0f);
    e.period = node.FloatOr("period", e.period, 1e-3f);
    e.flashes = node.IntOr("flashes", e.flashes, 1);
    return e;
}

} // namespace engine
