#pragma once
// Easing: how a tween's fraction of time (0..1) becomes a fraction of the way (usually 0..1; Back and
// Elastic overshoot). Every ease maps 0 to 0; every ease but the Flash family maps 1 to 1.
//
// Families (In = starts slow, Out = ends slow, InOut = both): Sine, Quad, Cubic, Quart, Quint, Expo,
// Circ, Back (overshoots by `overshoot`), Elastic (springs with `amplitude` and `period`), Bounce.
// Flash family: a blink. The value goes to the end and back `flashes` times and ends where it began
// (so a Flash tween ends on its start value); each flash is a smooth sin² pulse. InFlash starts slow and
// its flashes quicken, OutFlash's flashes slow down, InOutFlash does both.
// Curve: an authored engine::Curve evaluated at the time fraction 0..1; its value is the way fraction.
#include "engine/math/Curve.h"

#include <optional>
#include <string_view>

namespace engine {

class JsonNode;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    Curve,
};

// An ease with its parameters; what a content field "easing" holds. Converts from an Ease or a Curve.
struct Easing {
    Ease type = Ease::Linear;
    engine::Curve curve;        // used when type is Ease::Curve
    float overshoot = 1.70158f; // Back
    float amplitude = 1.0f;     // Elastic (at least 1)
    float period = 0.3f;        // Elastic, in fractions of the duration
    int flashes = 1;            // Flash family (at least 1)

    Easing() = default;
    Easing(Ease e) : type(e) {}
    Easing(engine::Curve c) : type(Ease::Curve), curve(std::move(c)) {}

    float Evaluate(float t) const;
};

// The plain ease with default parameters.
float EaseValue(Ease ease, float t);

// "Linear", "InSine", ..., "InOutFlash" (the enumerator names); nullopt for an unknown name or "Curve".
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

// Reads an easing from content: a name ("OutCirc"), or an object
//   {"ease": "OutBack", "overshoot": 2} / {"ease": "Flash", "flashes": 2} / {"ease": "OutElastic",
//    "amplitude": 1, "period": 0.3} / {"curve": [[time, value, inTangent, outTangent], ...]}.
// A wrong name or value is a ContentError naming the path.
Easing ReadEasing(const JsonNode& node);

} // namespace engine
