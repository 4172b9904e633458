#pragma once
// The animator component: plays an AnimatorController on its object. Each frame (the scene's animate
// step, after Update and the timed sequences) every enabled animator advances its layers, fires the
// events its states pass (as named operations of the object's components) and takes at most one
// transition per layer, telling the state behaviours when states are entered and left.
//
// Events fire on layer 0 always and on other layers while their weight is above 0. Exit times are
// normalised times since the state was entered (a looping state passes 1 after its first loop).
//
// States with clips pose the object after the frame's advance: each layer's clip (cross-faded from the
// state it left while a transition's duration runs) over the layers below it by the layer's weight. A
// property no playing clip animates goes back to the value it had when the animator first played, and
// disabling the animator puts every animated property back so that a pooled object comes back fresh.
#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    ~Animator() override;

    // Starts the controller afresh: parameters at their defaults, each layer in its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }
    void Rebind() { SetController(controller_); }

    bool applyRootMotion = false;
    float speed = 1;
    // Advances by real time rather than game time (menus that play while the game is paused).
    bool unscaledTime = false;
    // Unless set, disabling the animator (or deactivating its object) returns it to its default states,
    // parameters and layer weights, so that a pooled object comes back fresh.
    bool keepAnimatorStateOnDisable = false;

    // Parameters by name. An unknown name or a parameter of another type is logged once and ignored
    // (reads give 0 / false).
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    int layerCount() const { return int(layers_.size()); }
    int GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // The current state of a layer (an empty name before a controller is set) and its normalised time.
    const std::string& GetCurrentStateName(int layer = 0) const;
    bool IsInState(int layer, std::string_view stateName) const {
        return GetCurrentStateName(layer) == stateName;
    }
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    float GetNormalizedTime(int layer = 0) const;
    // For posing during a cross-fade: the state left and how much of it still shows (1 → 0); null when
    // no cross-fade runs.
    const std::string* GetBlendFromState(int layer, float* weight) const;

    // Jumps to a state now, leaving the current one.
    bool Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);

    // Advances by dt seconds; the animate step calls it.
    void Advance(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerRun {
        int state = -1;
        float time = 0;
        float blendFromTime = 0; // normalised time of the state being faded out
        bool entered = false; // the current state's behaviours have been told of the entry
        bool fresh = true;    // events at time 0 are still due
        float weight = 1;
        int blendFrom = -1;
        float blendLeft = 0, blendTotal = 0;
    };

    int Param(std::string_view name, AnimParamType type) const;
    bool ConditionsHold(const AnimTransition& t) const;
    bool TryTransitions(int layer);
    void Enter(int layer, int state, float normalizedTime, float blend);
    void Exit(int layer);
    // Tells the state's behaviours, stopping if one of them rebinds the animator.
    void Notify(int layer, int state,
                void (StateMachineBehaviour::*hook)(Animator&, const AnimatorStateInfo&));
    // Stops early when a handler leaves the state, swaps the controller or disables the animator.
    void FireEvents(int layer, float from, float to);
    const AnimState& CurrentState(int layer) const;
    // Clip playback: the animated properties of the object and its children, bound on first use.
    struct Channel {
        Ref<Object> target;
        ClipProperty property;
        uint8_t animated = 0; // components some clip sets; the others are left to the game
        float base[4] = {};
        float value[4] = {};
        float delta[4] = {}; // the layer being evaluated: its clips' pull away from `value`
        float written[4] = {};
        bool hasWritten = false;
    };
    struct CurveBinding {
        int channel = -1; // -1: the path names no object, or it lacks the property
        uint16_t cursor = 0;
    };
    void BindClips();
    int BindChannel(const ClipCurve& curve);
    void PoseClips();
    void SampleClip(int layer, int state, float normalizedTime, float weight);
    void ReadChannel(Channel& c, float out[4]) const;
    void WriteChannels();
    void RestoreChannels();
    AnimatorStateInfo Info(int layer) const;
    void Warn(std::string_view what, std::string_view name) const;

    std::shared_ptr<const AnimatorController> controller_;
    // While Advance runs (advancing_ > 0), the controller it started with: an event or behaviour that
    // rebinds the animator leaves it here, alive until the pass ends.
    std::shared_ptr<const AnimatorController> retired_;
    int advancing_ = 0;
    uint32_t binding_ = 0; // advances with every SetController
    // Beside what every frame reads: most animators have no clips, and say so here.
    bool clipsBound_ = false;
    bool hasClips_ = false;
    std::vector<float> values_;
    std::vector<LayerRun> layers_;
    // Behaviour instances by layer, then state.
    std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> behaviours_;
    std::vector<Channel> channels_;
    // By layer, state, then curve of the state's clip.
    std::vector<std::vector<std::vector<CurveBinding>>> curveBindings_;
    mutable std::set<std::string, std::less<>> warned_;
    mutable std::set<std::string, std::less<>> unanswered_;
};

// Advances every enabled animator of the scene in the animate step, in the order they were enabled.
class AnimatorService final : public SceneService {
public:
    explicit AnimatorService(Scene&) {}
    void Animate(float dt) override;
    void Add(Animator& animator);
    void Remove(Animator& animator);
    // The enabled animators, in the order they were enabled.
    const std::vector<Ref<Animator>>& animators() const { return animators_; }

private:
    std::vector<Ref<Animator>> animators_;
};

} // namespace engine
