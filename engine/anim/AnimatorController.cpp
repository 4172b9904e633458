/*
 * Builds a controller from parsed JSON, checking names and combinations as it goes, so that
 * playback can work with indices instead of names. Parameters are read first because conditions
 * look them up at once, while transition targets wait until the states of their layer are known.
 * The registry, filled beforehand, decides which event functions and state behaviours a file may
 * name. A problem ends the load by an exception, so a caller never receives a half-built
 * controller. The result is handed out as const and can be shared by several animators.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/StateMachineBehaviour.h"

#include <algorithm>

namespace engine {

// A linear search that returns the index transitions and the default state store, or -1. It sees
// only the states added so far, which the loader uses to catch duplicates.
int AnimLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return int(i);
    return -1;
}

AnimatorRegistry& AnimatorRegistry::Global() {
    // Constructed on the first call, so code that registers during static initialisation finds it
    // ready whatever the order of the source files.
    static AnimatorRegistry registry;
    return registry;
}

void AnimatorRegistry::RegisterBehaviour(std::string name, BehaviourFactory factory) {
    // Registering a name again replaces its factory. Controllers already loaded keep the copy they
    // took.
    behaviours_[std::move(name)] = std::move(factory);
}

void AnimatorRegistry::RegisterEvent(std::string function) {
    // Events are kept in a set, so several components may register the same function without harm.
    events_.insert(std::move(function));
}

const AnimatorRegistry::BehaviourFactory* AnimatorRegistry::FindBehaviour(std::string_view name) const {
    auto it = behaviours_.find(name);
    // The pointer leads into the map: adding other names leaves it valid, but registering this
    // name again changes the factory it points to.
    return it == behaviours_.end() ? nullptr : &it->second;
}

// The index returned is the one AnimCondition stores, so the order of the parameters must not
// change once conditions have been read.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return int(i);
    return -1;
}

namespace {

// Makes a misspelt optional member an error; otherwise its default would apply without notice. A
// new member must be added to the list its reader passes here.
void RejectUnknownMembers(const JsonNode& node, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : node.Members())
        if (std::find(known.begin(), known.end(), key) == known.end())
            value.Fail("unknown member \"" + key + "\"");
}

AnimParameter ReadParameter(const std::string& name, const JsonNode& node) {
    RejectUnknownMembers(node, {"type", "default"});
    // The position of the chosen word is cast to the enum, so this list must keep the order of
    // AnimParamType: "bool" is at 2, which is Bool.
    AnimParameter p{name, AnimParamType(node["type"].AsChoice({"float", "int", "bool", "trigger"}))};
    if (!node.Has("default")) return p;
    JsonNode d = node["default"];
    switch (p.type) {
    case AnimParamType::Float:
        p.defaultValue = d.AsFloat();
        break;
    case AnimParamType::Int:
        // Values of all types share one float field, so whole numbers beyond 16777216 may be
        // rounded.
        p.defaultValue = float(d.AsInt());
        break;
    case AnimParamType::Bool:
        p.defaultValue = d.AsBool() ? 1.0f : 0.0f;
        break;
    case AnimParamType::Trigger:
        d.Fail("a trigger has no default");
    }
    return p;
}

AnimCondition ReadCondition(const JsonNode& node, const AnimatorController& controller) {
    RejectUnknownMembers(node, {"parameter", "mode", "threshold"});
    JsonNode paramNode = node["parameter"];
    std::string name = paramNode.AsString();
    int index = controller.FindParameter(name);
    // Fail has to leave by throwing, because the index is used below to fetch the parameter's type
    // and -1 would reach outside the vector.
    if (index < 0) paramNode.Fail("no parameter \"" + name + "\" in this controller");
    JsonNode modeNode = node["mode"];
    // As with parameter types, the words must stay in the order of ConditionMode.
    AnimCondition c{
        index, ConditionMode(modeNode.AsChoice({"if", "ifNot", "greater", "less", "equals", "notEqual"}))};
    AnimParamType type = controller.parameters()[size_t(index)].type;
    bool fits = false;
    switch (type) {
    case AnimParamType::Float:
        fits = c.mode == ConditionMode::Greater || c.mode == ConditionMode::Less;
        break;
    case AnimParamType::Int:
        // Relies on Greater, Less, Equals and NotEqual being the last four modes; the numeric test
        // below does too. Floats are offered no equality test.
        fits = c.mode >= ConditionMode::Greater;
        break;
    case AnimParamType::Bool:
        fits = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
        break;
    case AnimParamType::Trigger:
        fits = c.mode == ConditionMode::If;
        break;
    }
    if (!fits) modeNode.Fail("this mode does not apply to the parameter \"" + name + "\"");
    bool numeric = c.mode >= ConditionMode::Greater;
    if (numeric)
        c.threshold = type == AnimParamType::Int ? float(node.Int("threshold")) : node.Float("threshold");
    else if (node.Has("threshold"))
        node["threshold"].Fail("only numeric conditions take a threshold");
    return c;
}

// Leaves the target at -1 and records its name node in targets under slot, which must be the
// position the transition will take in its vector.
AnimTransition ReadTransition(const JsonNode& node, const AnimatorController& controller, bool anyState,
                              std::vector<std::pair<size_t, JsonNode>>& targets, size_t slot) {
    RejectUnknownMembers(node, {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
    AnimTransition t;
    targets.emplace_back(slot, node["to"]);
    if (node.Has("conditions"))
        for (const JsonNode& c : node["conditions"].Elements())
            t.conditions.push_back(ReadCondition(c, controller));
    // The fallback of -1 means no exit time, whereas a written 0 is a real one and is enough for a
    // transition without conditions.
    t.exitTime = node.FloatOr("exitTime", -1, 0);
    // An exit time is measured in the state being left, and an any-state transition belongs to no
    // particular state.
    if (node.Has("exitTime") && anyState)
        node["exitTime"].Fail("transitions from any state have no exit time");
    if (t.conditions.empty() && t.exitTime < 0) node.Fail("a transition needs conditions or an exit time");
    t.duration = node.FloatOr("duration", 0, 0);
    t.canTransitionToSelf = node.Bool("canTransitionToSelf", false);
    // Presence alone is refused, so even an explicit false fails on a state's own transition.
    if (node.Has("canTransitionToSelf") && !anyState)
        node["canTransitionToSelf"].Fail("only transitions from any state can choose this");
    return t;
}

MessageArg ReadEventArg(const JsonNode& node) {
    int given = int(node.Has("int")) + int(node.Has("float")) + int(node.Has("string"));
    // MessageArg holds one value, so a second one would be dropped by the checks below.
    if (given > 1) node.Fail("an event carries at most one of \"int\", \"float\" and \"string\"");
    if (node.Has("int")) return node.Int("int");
    if (node.Has("float")) return node.Float("float");
    if (node.Has("string")) return node.String("string");
    return {};
}

std::shared_ptr<const AnimationClip> ReadClip(const JsonNode& node) {
    // The name becomes part of a content path, so dots and slashes are refused: "../x" fails here,
    // before any file is looked for.
    const std::string name = node.AsString();
    const bool plain = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
               ch == '-';
    });
    if (!plain) node.Fail("a clip name of 1 to 64 letters, digits, '_' or '-'");
    // Checked before loading so that the error points at the controller's "clip" member.
    if (!Content::Exists("anim/clips/" + name + ".json")) node.Fail("no clip \"" + name + "\" in anim/clips");
    return AnimationClip::LoadNamed(name);
}

// The clip's events, at their times in seconds, become the state's at normalised times.
void AddClipEvents(AnimState& state, const AnimatorRegistry& registry) {
    // Needs state.clip set and state.length final, since times are divided by that length.
    const auto& events = state.clip->events();
    for (size_t i = 0; i < events.size(); ++i) {
        const ClipEvent& e = events[i];
        if (!registry.HasEvent(e.function))
            throw ContentError(state.clip->source(), "$.events[" + std::to_string(i) + "].function",
                               "no component answers the event \"" + e.function + "\"");
        // In a state of length 1.2, an event at 0.6 seconds gets 0.5, and one at 1.5 seconds is
        // held to 1.
        state.events.push_back({std::min(e.time / state.length, 1.0f), e.function, e.arg});
    }
}

} // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Load(const JsonNode& root,
                                                                   const AnimatorRegistry& registry) {
    auto controller = std::make_shared<AnimatorController>();
    AnimatorController& c = *controller;
    c.source_ = root.file();
    RejectUnknownMembers(root, {"parameters", "layers"});

    if (root.Has("parameters")) {
        for (const auto& [name, node] : root["parameters"].Members()) {
            // Checked here because conditions refer to parameters by name, and a lookup would only
            // ever find the first of two.
            if (c.FindParameter(name) >= 0) node.Fail("parameter \"" + name + "\" is declared twice");
            c.parameters_.push_back(ReadParameter(name, node));
        }
    }

    JsonNode layersNode = root["layers"];
    if (!layersNode.IsArray() || layersNode.Size() == 0)
        layersNode.Fail("expected a non-empty array of layers");
    for (const JsonNode& layerNode : layersNode.Elements()) {
        RejectUnknownMembers(layerNode, {"name", "weight", "default", "states", "anyState"});
        AnimLayer layer;
        layer.name = layerNode.String("name");
        // Layers are appended at the end of each pass, so an empty list means this is the first:
        // it defaults to full weight, later ones to 0.
        layer.weight = layerNode.FloatOr("weight", c.layers_.empty() ? 1.0f : 0.0f, 0, 1);

        JsonNode statesNode = layerNode["states"];
        if (!statesNode.IsArray() || statesNode.Size() == 0)
            statesNode.Fail("expected a non-empty array of states");
        // Transition targets may name states declared later, so they are resolved once all are known.
        std::vector<std::pair<size_t, JsonNode>> anyTargets;
        // One target list per state, in step with layer.states, so that index i names the same
        // state in both.
        std::vector<std::vector<std::pair<size_t, JsonNode>>> perState;
        for (const JsonNode& stateNode : statesNode.Elements()) {
            RejectUnknownMembers(stateNode,
                                 {"name", "length", "clip", "loop", "speed", "events", "behaviours",
                                  "transitions"});
            AnimState state;
            JsonNode nameNode = stateNode["name"];
            state.name = nameNode.AsString();
            if (layer.FindState(state.name) >= 0)
                nameNode.Fail("state \"" + state.name + "\" appears twice in this layer");
            if (stateNode.Has("clip")) state.clip = ReadClip(stateNode["clip"]);
            // A written length wins over the clip's; without a clip the state has to give its own.
            state.length = state.clip && !stateNode.Has("length") ? state.clip->length()
                                                                   : stateNode.Float("length", 0.001f);
            state.loop = stateNode.Bool("loop", false);
            state.speed = stateNode.FloatOr("speed", 1, 0);
            if (stateNode.Has("events")) {
                for (const JsonNode& e : stateNode["events"].Elements()) {
                    RejectUnknownMembers(e, {"time", "function", "int", "float", "string"});
                    JsonNode fn = e["function"];
                    AnimEvent event{e.Float("time", 0, 1), fn.AsString(), ReadEventArg(e)};
                    if (!registry.HasEvent(event.function))
                        fn.Fail("no component answers the event \"" + event.function + "\"");
                    state.events.push_back(std::move(event));
                }
            }
            if (state.clip) AddClipEvents(state, registry);
            // Sorted after the clip's events have joined. The sort is stable, so at equal times
            // the state's own events stay ahead of the clip's, each group in file order.
            std::stable_sort(state.events.begin(), state.events.end(),
                             [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
            if (stateNode.Has("behaviours")) {
                for (const JsonNode& b : stateNode["behaviours"].Elements()) {
                    std::string name = b.AsString();
                    const AnimatorRegistry::BehaviourFactory* factory = registry.FindBehaviour(name);
                    if (!factory) b.Fail("no state behaviour named \"" + name + "\"");
                    // Copies the factory, so the controller does not depend on the registry
                    // afterwards.
                    state.behaviours.push_back({name, *factory});
                }
            }
            std::vector<std::pair<size_t, JsonNode>> targets;
            if (stateNode.Has("transitions")) {
                size_t slot = 0;
                for (const JsonNode& t : stateNode["transitions"].Elements())
                    state.transitions.push_back(ReadTransition(t, c, false, targets, slot++));
            }
            perState.push_back(std::move(targets));
            layer.states.push_back(std::move(state));
        }
        if (layerNode.Has("anyState")) {
            size_t slot = 0;
            for (const JsonNode& t : layerNode["anyState"].Elements())
                layer.anyState.push_back(ReadTransition(t, c, true, anyTargets, slot++));
        }

        // Runs once the layer's states are complete. Names are looked up in this layer only, so a
        // transition cannot lead into another one.
        auto resolve = [&](std::vector<AnimTransition>& transitions,
                           const std::vector<std::pair<size_t, JsonNode>>& targets) {
            for (const auto& [slot, node] : targets) {
                std::string name = node.AsString();
                int index = layer.FindState(name);
                if (index < 0) node.Fail("no state \"" + name + "\" in layer \"" + layer.name + "\"");
                transitions[slot].target = index;
            }
        };
        for (size_t i = 0; i < layer.states.size(); ++i)
            resolve(layer.states[i].transitions, perState[i]);
        resolve(layer.anyState, anyTargets);

        // Without this member the default state stays at index 0, the first one listed.
        if (layerNode.Has("default")) {
            JsonNode d = layerNode["default"];
            layer.defaultState = layer.FindState(d.AsString());
            if (layer.defaultState < 0)
                d.Fail("no state \"" + d.AsString() + "\" in layer \"" + layer.name + "\"");
        }
        c.layers_.push_back(std::move(layer));
    }
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::LoadContent(const std::string& relative,
                                                                          const AnimatorRegistry& registry) {
    // Builds a new controller on each call; keeping and sharing the result is up to the caller.
    return Load(Content::Load(relative), registry);
}

} // namespace engine
