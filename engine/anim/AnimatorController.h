#pragma once
// Animator controllers: the parameters, layers, states, transitions, events and state behaviours of
// an animated object, loaded from content/anim/*.json and shared by every animator that plays them.
//
// A controller file:
//   { "parameters": { "Speed": { "type": "float", "default": 0 }, "Attack": { "type": "trigger" }, ... },
//     (a state may name a clip, "clip": "tower_attack", from content/anim/clips/; its length then defaults to
//     the clip's, and the clip's events join the state's)
//     "layers": [ { "name": "Base", "weight": 1, "default": "Idle",
//       "states": [ { "name": "Idle", "length": 1.2, "loop": true, "speed": 1,
//                     "events": [ { "time": 0.5, "function": "PlayFootstep", "int": 1 } ],
//                     "behaviours": [ "AimAnimation" ],
//                     "transitions": [ { "to": "Walk", "exitTime": 0.9, "duration": 0.1,
//                                        "conditions": [ { "parameter": "Speed", "mode": "greater",
//                                                          "threshold": 0.1 } ] } ] } ],
//       "anyState": [ <transitions> ] } ] }
// Parameter types: float, int, bool, trigger. Condition modes: "if" / "ifNot" (bool, trigger: "if"
// only), "greater" / "less" (float, int), "equals" / "notEqual" (int). An event may carry one argument:
// "int", "float" or "string".
#include "engine/anim/AnimationClip.h"
#include "engine/assets/Json.h"
#include "engine/core/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Animator;
class StateMachineBehaviour;

enum class AnimParamType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimParameter {
    std::string name;
    AnimParamType type;
    float defaultValue = 0; // bools and triggers: 0 or 1
};

struct AnimCondition {
    int parameter;
    ConditionMode mode;
    float threshold = 0;
};

struct AnimTransition {
    int target = -1;
    std::vector<AnimCondition> conditions;
    float exitTime = -1;              // normalised time the state must reach first; negative for none
    float duration = 0;               // cross-fade seconds, for posing
    bool canTransitionToSelf = false; // any-state transitions only
};

struct AnimEvent {
    float time; // normalised, 0..1
    std::string function;
    MessageArg arg;
};

struct AnimState {
    std::string name;
    float length = 1;
    // The clip the state plays, if any: posed over the state's length (held at its end unless looping).
    std::shared_ptr<const AnimationClip> clip;
    bool loop = false;
    float speed = 1;
    std::vector<AnimEvent> events; // in time order
    struct Behaviour {
        std::string name;
        std::function<std::unique_ptr<StateMachineBehaviour>()> create;
    };
    std::vector<Behaviour> behaviours;
    std::vector<AnimTransition> transitions;
};

struct AnimLayer {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;

    int FindState(std::string_view stateName) const;
};

// What controllers may name: the state behaviours (by class name, with a factory) and the event
// functions that components of animated objects answer. Game code fills the global one at start-up.
class AnimatorRegistry {
public:
    using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

    static AnimatorRegistry& Global();

    void RegisterBehaviour(std::string name, BehaviourFactory factory);
    template <class T> void RegisterBehaviour(std::string name) {
        RegisterBehaviour(std::move(name), [] { return std::make_unique<T>(); });
    }
    void RegisterEvent(std::string function);

    bool HasBehaviour(std::string_view name) const { return behaviours_.count(name) != 0; }
    bool HasEvent(std::string_view function) const { return events_.count(function) != 0; }
    const BehaviourFactory* FindBehaviour(std::string_view name) const;

private:
    std::map<std::string, BehaviourFactory, std::less<>> behaviours_;
    std::set<std::string, std::less<>> events_;
};

class AnimatorController {
public:
    // Throws ContentError naming the file and path of the first problem, including parameters,
    // states, event functions and behaviours that do not exist.
    static std::shared_ptr<const AnimatorController>
    Load(const JsonNode& root, const AnimatorRegistry& registry = AnimatorRegistry::Global());
    static std::shared_ptr<const AnimatorController>
    LoadContent(const std::string& relative, const AnimatorRegistry& registry = AnimatorRegistry::Global());

    const std::string& source() const { return source_; }
    const std::vector<AnimParameter>& parameters() const { return parameters_; }
    const std::vector<AnimLayer>& layers() const { return layers_; }
    int FindParameter(std::string_view name) const;

private:
    std::string source_;
    std::vector<AnimParameter> parameters_;
    std::vector<AnimLayer> layers_;
};

} // namespace engine
