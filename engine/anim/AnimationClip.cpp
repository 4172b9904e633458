/*
 * Reads keyframe clips from JSON and evaluates their curves. Load checks the whole document as it
 * builds the clip, and ReadCurve turns each property name into a property and component through a
 * table. These checks are what let Evaluate run without guarding against empty or unordered keys.
 * LoadNamed adds a process-wide cache in front of Load.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace engine {
namespace {

constexpr size_t kMaxKeys = 4096;
constexpr size_t kMaxCurves = 256;
constexpr size_t kMaxNameLength = 64;

struct PropertyName {
    std::string_view name;
    ClipProperty property;
    uint8_t component;
};

// The component is the index into a channel's four floats, and Animator also uses it as a bit
// number, so it must stay within 0 to 3.
constexpr PropertyName kProperties[] = {
    {"localPosition.x", ClipProperty::LocalPosition, 0},
    {"localPosition.y", ClipProperty::LocalPosition, 1},
    {"localPosition.z", ClipProperty::LocalPosition, 2},
    {"localEulerAngles.x", ClipProperty::LocalEulerAngles, 0},
    {"localEulerAngles.y", ClipProperty::LocalEulerAngles, 1},
    {"localEulerAngles.z", ClipProperty::LocalEulerAngles, 2},
    {"localScale.x", ClipProperty::LocalScale, 0},
    {"localScale.y", ClipProperty::LocalScale, 1},
    {"localScale.z", ClipProperty::LocalScale, 2},
    {"anchoredPosition.x", ClipProperty::AnchoredPosition, 0},
    {"anchoredPosition.y", ClipProperty::AnchoredPosition, 1},
    {"sizeDelta.x", ClipProperty::SizeDelta, 0},
    {"sizeDelta.y", ClipProperty::SizeDelta, 1},
    {"color.r", ClipProperty::GraphicColor, 0},
    {"color.g", ClipProperty::GraphicColor, 1},
    {"color.b", ClipProperty::GraphicColor, 2},
    {"color.a", ClipProperty::GraphicColor, 3},
    {"alpha", ClipProperty::GroupAlpha, 0},
    {"active", ClipProperty::Active, 0},
};

// Misspelt members fail here instead of being ignored, so a new member in the format must be added
// to the caller's list as well.
void RejectUnknownMembers(const JsonNode& node, std::initializer_list<std::string_view> known) {
    if (!node.IsObject()) node.Fail("expected an object");
    for (const auto& [key, value] : node.Members())
        if (std::find(known.begin(), known.end(), key) == known.end())
            value.Fail("unknown member \"" + key + "\"");
}

// Every failure is raised on the node at fault, so the error can point at that place in the JSON.
// The clip length is passed in because key times are checked against it.
ClipCurve ReadCurve(const JsonNode& node, float length) {
    RejectUnknownMembers(node, {"path", "property", "interpolation", "keys"});
    ClipCurve c;
    c.path = node.String("path", "");
    if (c.path.size() > 256) node["path"].Fail("a path of at most 256 characters");
    JsonNode propNode = node["property"];
    const std::string prop = propNode.AsString();
    const auto* found = std::find_if(std::begin(kProperties), std::end(kProperties),
                                     [&](const PropertyName& p) { return p.name == prop; });
    if (found == std::end(kProperties))
        propNode.Fail("no animatable property \"" + prop.substr(0, kMaxNameLength) + "\"");
    c.property = found->property;
    c.component = found->component;
    // The cast needs this list in the same order as ClipInterpolation: linear, smooth, step.
    if (node.Has("interpolation"))
        c.interpolation = ClipInterpolation(node["interpolation"].AsChoice({"linear", "smooth", "step"}));
    if (c.property == ClipProperty::Active && node.Has("interpolation") && c.interpolation != ClipInterpolation::Step)
        node["interpolation"].Fail("the active flag only steps");
    // Covers a file that leaves interpolation out, where the default would be linear.
    if (c.property == ClipProperty::Active) c.interpolation = ClipInterpolation::Step;

    JsonNode keys = node["keys"];
    if (!keys.IsArray() || keys.Size() == 0) keys.Fail("expected a non-empty array of [time, value] keys");
    if (keys.Size() > kMaxKeys) keys.Fail("at most 4096 keys");
    for (const JsonNode& k : keys.Elements()) {
        if (!k.IsArray() || k.Size() != 2) k.Fail("expected a key [time, value]");
        ClipKey key{k.At(0).AsFloat(0, length), k.At(1).AsFloat(-1e6f, 1e6f)};
        // Strictly rising times keep the divisor in Evaluate above zero; two keys at 0.5 are
        // refused.
        if (!c.keys.empty() && key.time <= c.keys.back().time)
            k.At(0).Fail("key times must rise from one key to the next");
        c.keys.push_back(key);
    }
    return c;
}

// With none of the three members present the event carries a default MessageArg.
MessageArg ReadEventArg(const JsonNode& node) {
    int given = int(node.Has("int")) + int(node.Has("float")) + int(node.Has("string"));
    if (given > 1) node.Fail("an event carries at most one of \"int\", \"float\" and \"string\"");
    if (node.Has("int")) return node.Int("int");
    if (node.Has("float")) return node.Float("float");
    if (node.Has("string")) return node.String("string");
    return {};
}

} // namespace

// Finds the segment around the time by walking forward from the cursor, then interpolates between
// its two keys. Needs at least one key, which ReadCurve ensures. With keys [0, 0] and [0.6, 90],
// time 0.15 gives t = 0.25: linear returns 22.5, while smooth turns t into 0.15625 and returns
// about 14.06.
float ClipCurve::Evaluate(float time, uint16_t& cursor) const {
    const size_t n = keys.size();
    if (time <= keys.front().time || n == 1) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // A cursor at or past the last key restarts at 0, so keys[i + 1] exists. The early returns
    // above guarantee that the walk stops before the end.
    size_t i = cursor < n - 1 ? cursor : 0;
    if (keys[i].time > time) i = 0; // played backwards or restarted
    while (keys[i + 1].time < time) ++i;
    // The limit of 4096 keys keeps every index within 16 bits.
    cursor = static_cast<uint16_t>(i);
    const ClipKey& a = keys[i];
    const ClipKey& b = keys[i + 1];
    if (interpolation == ClipInterpolation::Step) return a.value;
    float t = (time - a.time) / (b.time - a.time);
    if (interpolation == ClipInterpolation::Smooth) t = t * t * (3 - 2 * t);
    return a.value + (b.value - a.value) * t;
}

// The length is read before the curves and events because it bounds their times.
std::shared_ptr<const AnimationClip> AnimationClip::Load(const JsonNode& root) {
    auto clip = std::make_shared<AnimationClip>();
    AnimationClip& c = *clip;
    c.source_ = root.file();
    c.name_ = std::filesystem::path(root.file()).stem().string();
    RejectUnknownMembers(root, {"length", "curves", "events"});
    c.length_ = root.Float("length", 0.001f, 3600);
    if (root.Has("curves")) {
        JsonNode curves = root["curves"];
        if (!curves.IsArray()) curves.Fail("expected an array of curves");
        if (curves.Size() > kMaxCurves) curves.Fail("at most 256 curves");
        for (const JsonNode& node : curves.Elements()) {
            ClipCurve curve = ReadCurve(node, c.length_);
            // Two curves on one component would both add to the same channel value in Animator, so
            // a path, property and component may appear once. The pairwise search is bounded by
            // the limit of 256 curves.
            for (const ClipCurve& other : c.curves_)
                if (other.path == curve.path && other.property == curve.property &&
                    other.component == curve.component)
                    node["property"].Fail("this property of \"" + curve.path + "\" already has a curve");
            c.curves_.push_back(std::move(curve));
        }
    }
    if (root.Has("events")) {
        JsonNode events = root["events"];
        if (!events.IsArray()) events.Fail("expected an array of events");
        for (const JsonNode& e : events.Elements()) {
            RejectUnknownMembers(e, {"time", "function", "int", "float", "string"});
            ClipEvent event{e.Float("time", 0, c.length_), e.String("function"), ReadEventArg(e)};
            if (event.function.empty() || event.function.size() > kMaxNameLength)
                e["function"].Fail("a function name of 1 to 64 characters");
            c.events_.push_back(std::move(event));
        }
        // Stable, so events at the same time keep their order in the file.
        std::stable_sort(c.events_.begin(), c.events_.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    if (c.curves_.empty() && c.events_.empty()) root.Fail("a clip needs curves or events");
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::LoadNamed(const std::string& name) {
    // Clips are shared by every controller that names them, for as long as the content folder stays.
    static std::map<std::string, std::shared_ptr<const AnimationClip>> loaded;
    const std::string relative = "anim/clips/" + name + ".json";
    // The content root is part of the key, so the same clip name under another root is loaded
    // separately.
    const std::string key = (Content::Root() / relative).string();
    if (auto it = loaded.find(key); it != loaded.end()) return it->second;
    auto clip = Load(Content::Load(relative));
    // Reached only when Load has not thrown, so a broken clip is never cached and the next request
    // reads it again.
    loaded.emplace(key, clip);
    return clip;
}

} // namespace engine
