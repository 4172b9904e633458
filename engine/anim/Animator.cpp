/*
 * Runs a controller's state machines, one LayerRun per layer, and poses objects from the states'
 * clips. AnimatorService::Animate calls Advance, which for each layer moves the time on, fires the
 * events passed and tries one transition; PoseClips then mixes the clips of all layers into
 * channels and writes these to their targets. Event handlers and state behaviours run in the
 * middle of this and may set another controller, so callers compare binding_ with a copy taken
 * earlier before they touch layer data again.
 */
#include "engine/anim/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Results for a layer out of range refer to this string, so it needs static lifetime.
const std::string kNoState;
constexpr int kMaxLoopsPerFrame = 4; // a frame that spans more loops fires only the last few
} // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

Animator::~Animator() = default;

// Puts animated properties back to their base values, then rebuilds all per-controller data. The
// restore must come first, since the base values are lost with the channels. A null controller
// leaves the animator with no layers.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    RestoreChannels();
    channels_.clear();
    curveBindings_.clear();
    clipsBound_ = false;
    hasClips_ = false;
    // A running Advance still refers to states of the controller it began with, so that one is
    // kept until the pass ends. If the controller is replaced again in the same pass, the first
    // one stays in retired_.
    if (advancing_ > 0 && !retired_) retired_ = std::move(controller_);
    controller_ = std::move(controller);
    // Tells every function further up the call stack that its layer references are no longer
    // valid.
    ++binding_;
    values_.clear();
    layers_.clear();
    behaviours_.clear();
    if (!controller_) return;
    for (const AnimParameter& p : controller_->parameters())
        values_.push_back(p.defaultValue);
    for (const AnimLayer& layer : controller_->layers()) {
        LayerRun run;
        run.state = layer.defaultState;
        // The first layer gets full weight whatever the controller says.
        run.weight = layers_.empty() ? 1.0f : layer.weight;
        layers_.push_back(run);
        // Behaviours are indexed by layer and state in the controller's order, as Notify expects.
        // They are created here, but OnStateEnter waits until Advance or Play enters the state.
        auto& perState = behaviours_.emplace_back();
        for (const AnimState& state : layer.states) {
            auto& list = perState.emplace_back();
            for (const AnimState::Behaviour& b : state.behaviours)
                list.push_back(b.create());
        }
    }
}

void Animator::Warn(std::string_view what, std::string_view name) const {
    std::string key = std::string(what) + ":" + std::string(name);
    // Each pair of message and name is logged once, so a wrong name used every frame does not
    // flood the log.
    if (!warned_.insert(key).second) return;
    Log::Warning("Animator on \"" + gameObject().name() + "\"" +
                 (controller_ ? " (" + controller_->source() + ")" : std::string()) + ": " +
                 std::string(what) + " \"" + std::string(name) + "\"");
}

// Gives the index into values_, or -1 after a warning when the name is unknown or the type
// differs. Setters then do nothing, and getters return zero or false.
int Animator::Param(std::string_view name, AnimParamType type) const {
    int index = controller_ ? controller_->FindParameter(name) : -1;
    if (index < 0) {
        Warn("no parameter", name);
        return -1;
    }
    if (controller_->parameters()[size_t(index)].type != type) {
        Warn("parameter of another type", name);
        return -1;
    }
    return index;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Param(name, AnimParamType::Float); i >= 0) values_[size_t(i)] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, AnimParamType::Float);
    return i >= 0 ? values_[size_t(i)] : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // All parameter types share float storage, which holds whole numbers exactly up to 16,777,216;
    // beyond that neighbouring integers can merge.
    if (int i = Param(name, AnimParamType::Int); i >= 0) values_[size_t(i)] = float(value);
}
int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, AnimParamType::Int);
    return i >= 0 ? int(values_[size_t(i)]) : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, AnimParamType::Bool); i >= 0) values_[size_t(i)] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, AnimParamType::Bool);
    return i >= 0 && values_[size_t(i)] != 0;
}
void Animator::SetTrigger(std::string_view name) {
    // The trigger stays set until a transition that tests it is taken or ResetTrigger clears it,
    // so it can be raised before the state that waits for it.
    if (int i = Param(name, AnimParamType::Trigger); i >= 0) values_[size_t(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Param(name, AnimParamType::Trigger); i >= 0) values_[size_t(i)] = 0;
}
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    if (!controller_) return -1;
    const auto& layers = controller_->layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return int(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[size_t(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // The base layer always shows fully.
    if (layer > 0 && layer < layerCount()) layers_[size_t(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

const std::string& Animator::GetCurrentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return kNoState;
    return controller_->layers()[size_t(layer)].states[size_t(layers_[size_t(layer)].state)].name;
}

// The layer must be in range; callers check it. The result points at the name inside the
// controller, so it should not be kept beyond the controller's life.
AnimatorStateInfo Animator::Info(int layer) const {
    const LayerRun& run = layers_[size_t(layer)];
    const AnimState& s = controller_->layers()[size_t(layer)].states[size_t(run.state)];
    return {&s.name, layer, run.time, s.length, s.loop};
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {&kNoState, layer};
    return Info(layer);
}

float Animator::GetNormalizedTime(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[size_t(layer)].time : 0.0f;
}

const std::string* Animator::GetBlendFromState(int layer, float* weight) const {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    const LayerRun& run = layers_[size_t(layer)];
    if (run.blendFrom < 0 || run.blendLeft <= 0) return nullptr;
    // The share of the old state falls from 1 to 0: with 0.05 of a 0.2 second blend left it is
    // 0.25. The output is not written when there is no blend.
    if (weight) *weight = run.blendLeft / run.blendTotal;
    return &controller_->layers()[size_t(layer)].states[size_t(run.blendFrom)].name;
}

// Switches at once without a blend, and restarts the state if it is already current. An unknown
// state leaves the layer as it was. OnStateExit may set another controller, in which case the
// state index found here no longer applies and Enter is skipped.
bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer < 0 || layer >= layerCount()) return false;
    int state = controller_->layers()[size_t(layer)].FindState(stateName);
    if (state < 0) {
        Warn("no state", stateName);
        return false;
    }
    const uint32_t binding = binding_;
    Exit(layer);
    if (binding_ == binding) Enter(layer, state, normalizedTime, 0);
    return true;
}

void Animator::Notify(int layer, int state,
                      void (StateMachineBehaviour::*hook)(Animator&, const AnimatorStateInfo&)) {
    // Taken once before the hooks run, so each behaviour sees the same state and time even if an
    // earlier one changes the layer.
    AnimatorStateInfo info = Info(layer);
    const uint32_t binding = binding_;
    auto& list = behaviours_[size_t(layer)][size_t(state)];
    for (size_t i = 0; i < list.size() && binding_ == binding; ++i)
        (list[i].get()->*hook)(*this, info);
}

void Animator::Exit(int layer) {
    LayerRun& run = layers_[size_t(layer)];
    if (!run.entered) return;
    // Cleared before the hooks run, so a hook that calls Play does not exit the same state again
    // and recurse.
    run.entered = false;
    Notify(layer, run.state, &StateMachineBehaviour::OnStateExit);
}

void Animator::Enter(int layer, int state, float normalizedTime, float blend) {
    LayerRun& run = layers_[size_t(layer)];
    // The outgoing state and time must be saved before they are overwritten below. Only one
    // outgoing state is kept: a transition during a blend fades from the current state and drops
    // the older one.
    run.blendFrom = blend > 0 ? run.state : -1;
    run.blendFromTime = run.time;
    run.blendLeft = run.blendTotal = blend;
    run.state = state;
    run.time = normalizedTime;
    // Makes the next Advance include an event exactly at the start time, and tells a running
    // FireEvents that its state has been left.
    run.fresh = true;
    run.entered = true;
    Notify(layer, state, &StateMachineBehaviour::OnStateEnter);
}

// All conditions must hold. An empty list holds too, so a transition without conditions depends on
// its exit time alone.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        float v = values_[size_t(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If:
            ok = v != 0;
            break;
        case ConditionMode::IfNot:
            ok = v == 0;
            break;
        case ConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case ConditionMode::Less:
            ok = v < c.threshold;
            break;
        case ConditionMode::Equals:
            ok = v == c.threshold;
            break;
        case ConditionMode::NotEqual:
            ok = v != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes at most one transition, the first in list order that qualifies. Those from any state are
// tried before the current state's own.
bool Animator::TryTransitions(int layer) {
    const AnimLayer& def = controller_->layers()[size_t(layer)];
    LayerRun& run = layers_[size_t(layer)];
    const AnimTransition* taken = nullptr;
    for (const AnimTransition& t : def.anyState) {
        // Without this a condition that stays true would restart its target state on each pass.
        if (t.target == run.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) {
            taken = &t;
            break;
        }
    }
    if (!taken) {
        for (const AnimTransition& t : def.states[size_t(run.state)].transitions) {
            // A negative exit time means no waiting. The time is in state lengths and is not
            // wrapped by loops: an exit time of 0.9 holds from 0.9 onwards, and still at 2.3.
            if (t.exitTime >= 0 && run.time < t.exitTime) continue;
            if (ConditionsHold(t)) {
                taken = &t;
                break;
            }
        }
    }
    if (!taken) return false;
    // Triggers are used up by the transition they fire.
    for (const AnimCondition& c : taken->conditions)
        if (controller_->parameters()[size_t(c.parameter)].type == AnimParamType::Trigger)
            values_[size_t(c.parameter)] = 0;
    const uint32_t binding = binding_;
    // Target and duration are copied before Exit, because a behaviour may replace the controller
    // that owns the transition.
    const int target = taken->target;
    const float duration = taken->duration;
    Exit(layer);
    if (binding_ == binding) Enter(layer, target, 0, duration);
    return true;
}

const AnimState& Animator::CurrentState(int layer) const {
    return controller_->layers()[size_t(layer)].states[size_t(layers_[size_t(layer)].state)];
}

// Fires the events after `from` and up to and including `to`, both in state lengths. Leaving out
// the start and including the end means an event on the border of two frames fires once.
void Animator::FireEvents(int layer, float from, float to) {
    const AnimState& s = CurrentState(layer);
    if (s.events.empty()) return;
    GameObject& object = gameObject();
    const uint32_t binding = binding_;
    // A handler may disable the animator, rebind it or move it to another state (Enter marks the layer
    // fresh); the remaining events of this pass are then void.
    auto left = [&] { return !isActiveAndEnabled() || binding_ != binding || layers_[size_t(layer)].fresh; };
    auto fire = [&](const AnimEvent& e) {
        // The warning about an unanswered event is given once per function name.
        if (!object.SendMessage(e.function, e.arg) && unanswered_.insert(e.function).second)
            Log::Warning("Animator on \"" + object.name() + "\": no component answered the event \"" +
                         e.function + "\"");
    };
    if (!s.loop) {
        // The end is capped at 1: a step from 0.9 to 1.2 fires an event at 1.0, and later steps
        // start beyond it.
        for (const AnimEvent& e : s.events)
            if (e.time > from && e.time <= std::min(to, 1.0f)) {
                fire(e);
                if (left()) return;
            }
        return;
    }
    // A step from 0.5 to 10.2 starts at loop max(0, 10 - 4) = 6 and scans loops 6 to 10; events of
    // earlier loops are dropped, so a long frame cannot cause a burst of messages.
    int firstLoop = std::max(int(std::floor(from)), int(std::floor(to)) - kMaxLoopsPerFrame);
    for (int loop = firstLoop; loop <= int(std::floor(to)); ++loop)
        for (const AnimEvent& e : s.events) {
            // An event at 0.25 in loop 2 falls at 2.25. The comparison with `from` then drops what
            // was already fired in a partly played loop.
            float at = float(loop) + e.time;
            if (at > from && at <= to) {
                fire(e);
                if (left()) return;
            }
        }
}

// Layers run in order, each with events before transitions, so a parameter set by an event handler
// can cause a transition in the same pass. A state entered by a transition is posed at time 0 now
// and starts moving on the next pass.
void Animator::Advance(float dt) {
    if (!controller_) return;
    // An event or behaviour may rebind the animator; the old controller stays alive (retired_) until this
    // pass ends.
    struct Advancing {
        Animator& a;
        // A count rather than a flag, so a nested pass does not release the controller that the
        // outer one is using.
        explicit Advancing(Animator& animator) : a(animator) { ++a.advancing_; }
        ~Advancing() {
            if (--a.advancing_ == 0) a.retired_.reset();
        }
    } advancing(*this);
    const uint32_t binding = binding_;
    for (int layer = 0; layer < layerCount(); ++layer) {
        LayerRun& run = layers_[size_t(layer)];
        // The default state of a new controller is entered here, on the first pass.
        if (!run.entered) Enter(layer, run.state, run.time, 0);
        const AnimState& s = controller_->layers()[size_t(layer)].states[size_t(run.state)];
        // Moves the start just below the entry time, so that an event at 0 passes the `> from`
        // test.
        float from = run.fresh ? std::nextafter(run.time, -1.0f) : run.time;
        run.fresh = false;
        // Time counts state lengths: with dt 0.1, speed 1, state speed 2 and length 0.5 it grows
        // by 0.4.
        run.time += dt * speed * s.speed / s.length;
        if (run.blendLeft > 0) {
            // The blend runs in plain dt seconds, untouched by the playback speeds, while the
            // outgoing state keeps playing at its own speed.
            run.blendLeft = std::max(0.0f, run.blendLeft - dt);
            const AnimState& old = controller_->layers()[size_t(layer)].states[size_t(run.blendFrom)];
            run.blendFromTime += dt * speed * old.speed / old.length;
        }
        // A layer above the base with zero weight fires no events, yet its time and transitions go
        // on.
        if (layer == 0 || run.weight > 0) FireEvents(layer, from, run.time);
        // After a rebind `run` refers to a cleared vector, so this check must come before any
        // further use of it.
        if (!isActiveAndEnabled() || binding_ != binding) return;
        if (run.fresh) continue; // an event moved the layer to another state
        TryTransitions(layer);
        if (binding_ != binding) return;
    }
    PoseClips();
}

void Animator::OnEnable() {
    scene().Service<AnimatorService>().Add(*this);
}

void Animator::OnDisable() {
    if (AnimatorService* s = scene().FindService<AnimatorService>()) s->Remove(*this);
    if (!keepAnimatorStateOnDisable) Rebind();
}

// Finds the object a curve drives and returns its channel, or -1 with a warning when the child or
// component is missing. Curves for different components of one property on one target share a
// channel, whichever state or layer they come from.
int Animator::BindChannel(const ClipCurve& curve) {
    Transform* at = &transform();
    if (!curve.path.empty()) at = at->Find(curve.path);
    Object* target = nullptr;
    if (at) {
        GameObject& go = at->gameObject();
        switch (curve.property) {
        case ClipProperty::LocalPosition:
        case ClipProperty::LocalEulerAngles:
        case ClipProperty::LocalScale:
            target = at;
            break;
        case ClipProperty::AnchoredPosition:
        case ClipProperty::SizeDelta:
            target = go.GetComponent<RectTransform>();
            break;
        case ClipProperty::GraphicColor:
            target = go.GetComponent<Graphic>();
            break;
        case ClipProperty::GroupAlpha:
            target = go.GetComponent<CanvasGroup>();
            break;
        case ClipProperty::Active:
            target = &go;
            break;
        }
    }
    if (!target) {
        Warn("a clip animates what is not there:", curve.path + " " + std::to_string(int(curve.property)));
        return -1;
    }
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].target.Id() == target->Id() && channels_[i].property == curve.property) {
            // One bit per component: curves on x and z give 1 + 4 = 5, and WriteChannels leaves y
            // alone.
            channels_[i].animated |= uint8_t(1u << curve.component);
            return int(i);
        }
    Channel& c = channels_.emplace_back();
    c.target = target;
    c.property = curve.property;
    c.animated = uint8_t(1u << curve.component);
    // Reads the value found at binding, before this channel has written anything. It is the pose
    // that mixing starts from and that RestoreChannels returns to.
    ReadChannel(c, c.base);
    return int(channels_.size() - 1);
}

// Runs on the first pose after a controller is set, so children must exist by then to be found.
void Animator::BindClips() {
    clipsBound_ = true;
    curveBindings_.clear();
    const auto& layers = controller_->layers();
    for (const AnimLayer& layer : layers) {
        auto& perState = curveBindings_.emplace_back();
        for (const AnimState& state : layer.states) {
            // States without a clip get an empty list too, which keeps the indices in step with
            // the controller.
            auto& perCurve = perState.emplace_back();
            if (!state.clip) continue;
            hasClips_ = true;
            // A curve that failed to bind still takes a place, because SampleClip matches curves
            // and bindings by index.
            for (const ClipCurve& curve : state.clip->curves())
                perCurve.push_back({BindChannel(curve), 0});
        }
    }
}

// The casts rely on BindChannel having stored the type that belongs to the property. Components
// the property lacks, and all of them when the target is gone, are left as the caller had them.
void Animator::ReadChannel(Channel& c, float out[4]) const {
    Object* target = c.target.Get();
    if (!target) return;
    auto put3 = [&](Vector3 v) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    };
    switch (c.property) {
    case ClipProperty::LocalPosition:
        put3(static_cast<Transform*>(target)->localPosition());
        break;
    case ClipProperty::LocalEulerAngles:
        put3(static_cast<Transform*>(target)->localEulerAngles());
        break;
    case ClipProperty::LocalScale:
        put3(static_cast<Transform*>(target)->localScale());
        break;
    case ClipProperty::AnchoredPosition: {
        const Vector2 v = static_cast<RectTransform*>(target)->anchoredPosition();
        out[0] = v.x;
        out[1] = v.y;
        break;
    }
    case ClipProperty::SizeDelta: {
        const Vector2 v = static_cast<RectTransform*>(target)->sizeDelta();
        out[0] = v.x;
        out[1] = v.y;
        break;
    }
    case ClipProperty::GraphicColor: {
        const Color col = static_cast<Graphic*>(target)->color();
        out[0] = col.r;
        out[1] = col.g;
        out[2] = col.b;
        out[3] = col.a;
        break;
    }
    case ClipProperty::GroupAlpha:
        out[0] = static_cast<CanvasGroup*>(target)->alpha();
        break;
    case ClipProperty::Active:
        out[0] = static_cast<GameObject*>(target)->activeSelf() ? 1.0f : 0.0f;
        break;
    }
}

// Adds one state's clip to the channel deltas with the given weight; the channel values change
// only when PoseClips applies the deltas.
void Animator::SampleClip(int layer, int state, float normalizedTime, float weight) {
    const AnimState& s = controller_->layers()[size_t(layer)].states[size_t(state)];
    if (!s.clip || weight <= 0) return;
    const float length = s.clip->length();
    // Uses the state's length, which need not equal the clip's. In a looping state of 2 seconds,
    // time 1.25 is 2.5 seconds and wraps to 0.5; a clip shorter than the state holds its end.
    float seconds = normalizedTime * s.length;
    if (s.loop) seconds = std::fmod(std::max(seconds, 0.0f), s.length);
    seconds = std::min(seconds, length);
    const auto& curves = s.clip->curves();
    auto& bindings = curveBindings_[size_t(layer)][size_t(state)];
    for (size_t i = 0; i < curves.size(); ++i) {
        CurveBinding& b = bindings[i];
        if (b.channel < 0) continue;
        Channel& c = channels_[size_t(b.channel)];
        const uint8_t k = curves[i].component;
        // Both states of a blend are measured from the same unchanged value, so their order does
        // not matter. From 10, samples 20 at 0.75 and 40 at 0.25 add 7.5 + 7.5 and give 25, the
        // weighted mean.
        c.delta[k] += weight * (curves[i].Evaluate(seconds, b.cursor) - c.value[k]);
    }
}

void Animator::PoseClips() {
    if (!clipsBound_) BindClips();
    if (!hasClips_) return;
    // Starting from the base each time keeps layers from piling up over frames, and returns a
    // property that no playing clip animates to its original value.
    for (Channel& c : channels_) std::copy(std::begin(c.base), std::end(c.base), c.value);
    for (int layer = 0; layer < layerCount(); ++layer) {
        const LayerRun& run = layers_[size_t(layer)];
        const float weight = layer == 0 ? 1.0f : run.weight;
        if (weight <= 0) continue;
        // The incoming clip gets the rest of the weight. If one of the two states has no clip, the
        // other fades against the base or the layers below.
        const float fading = run.blendFrom >= 0 && run.blendLeft > 0 ? run.blendLeft / run.blendTotal : 0.0f;
        SampleClip(layer, run.state, run.time, 1.0f - fading);
        if (fading > 0) SampleClip(layer, run.blendFrom, run.blendFromTime, fading);
        for (Channel& c : channels_)
            for (int k = 0; k < 4; ++k) {
                // A layer moves the result of the layers below towards its own: 10 below and 20
                // here at weight 0.5 give 15. The delta is then cleared for the next layer.
                c.value[k] += weight * c.delta[k];
                c.delta[k] = 0;
            }
    }
    WriteChannels();
}

void Animator::WriteChannels() {
    for (Channel& c : channels_) {
        // Unchanged values are not written again, so a change made by other code stays until the
        // clip's value moves.
        if (c.hasWritten && std::equal(std::begin(c.value), std::end(c.value), c.written)) continue;
        Object* target = c.target.Get();
        if (!target) continue;
        float v[4];
        // The present value is read back so that components without a curve keep what other code
        // has set.
        ReadChannel(c, v);
        for (int k = 0; k < 4; ++k)
            if (c.animated & (1u << k)) v[k] = c.value[k];
        std::copy(std::begin(c.value), std::end(c.value), c.written);
        c.hasWritten = true;
        switch (c.property) {
        case ClipProperty::LocalPosition:
            static_cast<Transform*>(target)->SetLocalPosition({v[0], v[1], v[2]});
            break;
        case ClipProperty::LocalEulerAngles:
            static_cast<Transform*>(target)->SetLocalEulerAngles({v[0], v[1], v[2]});
            break;
        case ClipProperty::LocalScale:
            static_cast<Transform*>(target)->SetLocalScale({v[0], v[1], v[2]});
            break;
        case ClipProperty::AnchoredPosition:
            static_cast<RectTransform*>(target)->SetAnchoredPosition({v[0], v[1]});
            break;
        case ClipProperty::SizeDelta:
            static_cast<RectTransform*>(target)->SetSizeDelta({v[0], v[1]});
            break;
        case ClipProperty::GraphicColor:
            static_cast<Graphic*>(target)->SetColor({v[0], v[1], v[2], v[3]});
            break;
        case ClipProperty::GroupAlpha:
            static_cast<CanvasGroup*>(target)->SetAlpha(v[0]);
            break;
        case ClipProperty::Active:
            // A fading active flag can lie between 0 and 1; the object is on from 0.5 upwards.
            static_cast<GameObject*>(target)->SetActive(v[0] >= 0.5f);
            break;
        }
    }
}

void Animator::RestoreChannels() {
    // Stays false while nothing has been written, and the test below then returns before it asks
    // for the game object. The constructor depends on this, since it calls SetController before
    // the animator can belong to one.
    bool any = false;
    for (Channel& c : channels_) {
        any = any || c.hasWritten;
        std::copy(std::begin(c.base), std::end(c.base), c.value);
    }
    // Objects being torn down are left alone.
    if (!any || gameObject().IsDestroying()) return;
    WriteChannels();
}

void AnimatorService::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), Ref<Animator>(animator)) == animators_.end())
        animators_.push_back(animator);
}

// Clears the entry instead of erasing it, because Animate may be going through the list by index
// when an animator is disabled.
void AnimatorService::Remove(Animator& animator) {
    Ref<Animator> ref(animator);
    for (auto& a : animators_)
        if (a == ref) a = nullptr;
}

void AnimatorService::Animate(float dt) {
    // Animators enabled during the pass wait for the next frame.
    size_t count = animators_.size();
    // Indexing stays valid when Add grows the vector during the pass, which would invalidate
    // iterators.
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = animators_[i].Get(); a && a->isActiveAndEnabled())
            a->Advance(a->unscaledTime ? Time::UnscaledDeltaTime() : dt);
    // Sweeps out removed and destroyed animators once the loop is over.
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

} // namespace engine
