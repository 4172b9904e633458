#pragma once
// Animation clips: keyframed curves over properties of an animated object and its children, played by the
// animator's states (a state names its clip), with events at times in seconds.
//
// A clip file (content/anim/clips/NAME.json, see the README beside it):
//   { "length": 0.6,
//     "curves": [ { "path": "Door", "property": "localEulerAngles.y", "interpolation": "smooth",
//                   "keys": [ [0, 0], [0.6, 90] ] } ],
//     "events": [ { "time": 0.3, "function": "Fire" } ] }
// Properties: localPosition / localEulerAngles / localScale .x .y .z of a transform; anchoredPosition and
// sizeDelta .x .y of a UI rectangle; color.r .g .b .a of a UI graphic; alpha of a canvas group; active
// of an object (a step curve, on at 0.5 and above). `path` names a child below the animated object
// ("Arm/Barrel"), empty or absent for the object itself.
#include "engine/assets/Json.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class ClipProperty : uint8_t {
    LocalPosition,
    LocalEulerAngles,
    LocalScale,
    AnchoredPosition,
    SizeDelta,
    GraphicColor,
    GroupAlpha,
    Active,
};
enum class ClipInterpolation : uint8_t { Linear, Smooth, Step };

struct ClipKey {
    float time; // seconds
    float value;
};

struct ClipCurve {
    std::string path;
    ClipProperty property = ClipProperty::LocalPosition;
    uint8_t component = 0; // x y z / r g b a
    ClipInterpolation interpolation = ClipInterpolation::Linear;
    std::vector<ClipKey> keys; // at least one, times rising

    // The value at `time` seconds, held at the first and last keys outside them. `cursor` is the key
    // searched from, kept by the caller between frames so that playing forward costs no search.
    float Evaluate(float time, uint16_t& cursor) const;
};

struct ClipEvent {
    float time; // seconds
    std::string function;
    MessageArg arg;
};

class AnimationClip {
public:
    // Throws ContentError naming the file and the JSON path of the first problem.
    static std::shared_ptr<const AnimationClip> Load(const JsonNode& root);
    // "anim/clips/NAME.json" under the content folder, read once per process and shared.
    static std::shared_ptr<const AnimationClip> LoadNamed(const std::string& name);

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    float length() const { return length_; }
    const std::vector<ClipCurve>& curves() const { return curves_; }
    const std::vector<ClipEvent>& events() const { return events_; } // in time order

private:
    std::string name_;
    std::string source_;
    float length_ = 1;
    std::vector<ClipCurve> curves_;
    std::vector<ClipEvent> events_;
};

} // namespace engine
