/*
 * Runs tweens, each a shared core held by the manager's list and by the handles given out. A
 * factory wraps a getter and a setter into the core's two lambdas, handle calls configure it, and
 * AfterUpdate steps it through delay, capture of the start value, loops and completion actions.
 * Capture waits until the tween first moves or is completed, so settings chained right after
 * creation still count. Killing only marks a core; the next AfterUpdate releases its lambdas and
 * drops it from the list.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace detail {

// The state behind a tween. A complete core stands still until Reset, while a killed one is
// finished for good, since nothing clears that flag.
struct TweenCore {
    // Reads the start value (and makes a relative end absolute); then writes the value at a way fraction.
    std::function<void(bool relative)> capture;
    // The way can lie outside 0..1, as Back and Elastic overshoot.
    std::function<void(float way)> apply;

    float duration = 0;
    Easing easing;
    float delay = 0;
    // Negative means endless.
    int loops = 1;
    bool relative = false;
    bool realTime = false;
    bool autoKill = true;
    // Index 0 stands for no target; such a tween is never ended by a destroyed object.
    ObjectId target;
    std::vector<std::function<void()>> onComplete;

    // Counts down, while `delay` keeps the full length for Reset.
    float delayLeft = 0;
    float elapsed = 0;
    int completedLoops = 0;
    int64_t createdFrame = 0;
    bool captured = false;
    bool playing = true;
    bool complete = false;
    bool killed = false;

    // A dead tween lets go of its lambdas: an action that holds the tween's own handle would otherwise
    // keep it alive for ever.
    void Release() {
        capture = nullptr;
        apply = nullptr;
        onComplete.clear();
    }

    bool TargetGone() const { return target.index != 0 && detail::LookupObject(target) == nullptr; }

    // False (and the tween dies quietly) when its target has been destroyed.
    bool EnsureTarget() {
        if (!TargetGone()) return true;
        killed = true;
        playing = false;
        return false;
    }

    // Runs once in a tween's life, so a restart replays the same start and end even if the value
    // has been changed elsewhere since.
    void Capture() {
        if (captured) return;
        capture(relative);
        captured = true;
    }

    void ApplyAt(float loopTime) {
        // A tween of no length counts as being at its end, which also avoids a division by zero.
        float t = duration > 0 ? loopTime / duration : 1.0f;
        apply(easing.Evaluate(t));
    }

    void Finish() {
        // Both flags are set before the actions run, so that a Restart made by an action is not
        // overwritten afterwards.
        complete = true;
        playing = false;
        auto actions = onComplete; // an action may add actions or kill this tween
        for (auto& action : actions) {
            if (killed) break;
            if (action) action();
        }
        // Restarted by an action: it plays on. Rewound or left complete: it dies (unless kept).
        if (!playing && autoKill) killed = true;
    }

    // Jumps to the end from any point, skipping what is left of the delay and the loops;
    // completedLoops is not raised. Capture is needed because a tween still in its delay has no
    // end value yet. A Flash ease lands on the start value here, its way at 1 being 0.
    void ToEnd() {
        if (!EnsureTarget()) return;
        Capture();
        elapsed = duration;
        apply(easing.Evaluate(1.0f));
        Finish();
    }

    void Advance(float dt) {
        if (killed || complete || !playing) return;
        if (!EnsureTarget()) return;
        if (delayLeft > 0) {
            delayLeft -= dt;
            if (delayLeft > 0) return;
            // Time left over from the delay goes into the tween: with 0.010 s of delay left and a
            // step of 0.016 s, it moves on by 0.006 s.
            dt = -delayLeft;
            delayLeft = 0;
        }
        Capture();
        elapsed += dt;
        // One long step can finish several loops. With a duration of 0.5 and elapsed at 1.2, two
        // loops are counted and 0.2 is left, so the value is written at t = 0.4. If the second
        // loop is the last, the remaining time is dropped.
        while (elapsed >= duration) {
            ++completedLoops;
            if (loops >= 0 && completedLoops >= loops) {
                elapsed = duration;
                // The exact end is written before the actions run, so they see the final value.
                apply(easing.Evaluate(1.0f));
                Finish();
                return;
            }
            // Subtracting a zero duration would never bring this loop to an end.
            if (duration <= 0) {
                // An endless loop of no length ends one loop per step.
                elapsed = 0;
                apply(easing.Evaluate(1.0f));
                return;
            }
            elapsed -= duration;
        }
        ApplyAt(elapsed);
    }

    // Starts over, delay included. The completion actions and settings stay.
    void Reset(bool play) {
        elapsed = 0;
        completedLoops = 0;
        complete = false;
        delayLeft = delay;
        playing = play;
        // Before the first capture there is no start value to go back to, so nothing is written.
        if (captured && EnsureTarget()) ApplyAt(0);
    }
};

} // namespace detail

using detail::TweenCore;

// ---- handle ----

Tween& Tween::SetEase(const Easing& easing) {
    // An empty handle, which the factories return when a getter or setter is missing, ignores the
    // call; the other setters do the same.
    if (core_) core_->easing = easing;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (core_) {
        float d = seconds > 0 ? seconds : 0;
        // Once the start value is captured, a new delay only takes effect at the next Restart or
        // Rewind.
        if (!core_->captured) core_->delayLeft = d;
        core_->delay = d;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    // Zero becomes one loop, and every negative count becomes -1, endless.
    if (core_) core_->loops = loops < 0 ? -1 : std::max(loops, 1);
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Must come before the capture, which fixes the end value; later changes do nothing.
    if (core_) core_->relative = relative;
    return *this;
}

Tween& Tween::SetRealTime(bool realTime) {
    if (core_) core_->realTime = realTime;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (core_) core_->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetTarget(ObjectId target) {
    if (core_) core_->target = target;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    // An action added while the actions are running is not in the copy Finish walks, so it waits
    // for a later completion, if there is one.
    if (core_) core_->onComplete.push_back(std::move(action));
    return *this;
}

void Tween::Pause() {
    if (core_ && !core_->killed) core_->playing = false;
}

void Tween::Play() {
    // A complete tween is not resumed by this; it needs Restart, or Rewind first.
    if (core_ && !core_->killed && !core_->complete) core_->playing = true;
}

void Tween::Restart() {
    if (core_ && !core_->killed) core_->Reset(true);
}

void Tween::Rewind() {
    // Goes back to the start and stays paused until Play, which then waits out the delay again.
    if (core_ && !core_->killed) core_->Reset(false);
}

void Tween::Complete() {
    if (core_ && !core_->killed && !core_->complete) core_->ToEnd();
}

void Tween::Kill(bool complete) {
    if (!core_ || core_->killed) return;
    // Completion comes before the kill mark, because Finish stops calling actions once the tween
    // is killed. A tween already complete does not run them a second time.
    if (complete && !core_->complete) core_->ToEnd();
    // The lambdas are not released here, since this call may come from inside one of them.
    core_->killed = true;
    core_->playing = false;
}

bool Tween::IsActive() const {
    // A completed tween kept by SetAutoKill(false) still counts as active.
    return core_ && !core_->killed;
}
bool Tween::IsPlaying() const {
    return IsActive() && core_->playing;
}
bool Tween::IsComplete() const {
    return IsActive() && core_->complete;
}
float Tween::Elapsed() const {
    return core_ ? core_->elapsed : 0.0f;
}
int Tween::CompletedLoops() const {
    return core_ ? core_->completedLoops : 0;
}
float Tween::Duration() const {
    return core_ ? core_->duration : 0.0f;
}
ObjectId Tween::Target() const {
    return core_ ? core_->target : ObjectId{};
}

// ---- manager ----

namespace {

// No clamp on t, so that overshoot gets through: from 0 to 10, a way of 1.1 gives 11.
float Unclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector2 Unclamped(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
Vector3 Unclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
Color Unclamped(Color a, Color b, float t) {
    return {Unclamped(a.r, b.r, t), Unclamped(a.g, b.g, t), Unclamped(a.b, b.b, t), Unclamped(a.a, b.a, t)};
}
Color Plus(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
template <class T> T Plus(T a, T b) {
    return a + b;
}

// Builds a core for any type that Unclamped and Plus accept. The two lambdas share one Span:
// capture fills in its start and end, and apply reads them on each step.
template <class T>
std::shared_ptr<TweenCore> ValueCore(std::function<T()> get, std::function<void(T)> set, T end) {
    struct Span {
        T start{}, end{}, given{};
    };
    auto span = std::make_shared<Span>();
    span->given = end;
    auto core = std::make_shared<TweenCore>();
    core->capture = [span, get = std::move(get)](bool relative) {
        span->start = get();
        // From a start of 3, a given 5 ends at 8 when relative and at 5 when absolute.
        span->end = relative ? Plus(span->start, span->given) : span->given;
    };
    core->apply = [span, set = std::move(set)](float way) { set(Unclamped(span->start, span->end, way)); };
    return core;
}

// Euler angles: absolute ends take the short way round on each axis, relative ones turn by exactly the
// given angles.
std::shared_ptr<TweenCore> EulerCore(std::function<Vector3()> get, std::function<void(Vector3)> set,
                                     Vector3 end) {
    struct Span {
        Vector3 start, end, given;
    };
    auto span = std::make_shared<Span>();
    span->given = end;
    auto core = std::make_shared<TweenCore>();
    core->capture = [span, get = std::move(get)](bool relative) {
        span->start = get();
        if (relative) {
            span->end = span->start + span->given;
            return;
        }
        // From 350 to a given 10 the difference is 20, so the end is 370 and the turn does not run
        // back through 340 degrees.
        for (int i = 0; i < 3; ++i)
            span->end[i] = span->start[i] + Mathf::DeltaAngle(span->start[i], span->given[i]);
    };
    core->apply = [span, set = std::move(set)](float way) { set(Unclamped(span->start, span->end, way)); };
    return core;
}

} // namespace

TweenManager::TweenManager(Scene&) {}

TweenManager::~TweenManager() {
    // Handles may outlive the scene: make them inert, since their setters point into it.
    for (auto& core : tweens_) {
        core->killed = true;
        core->playing = false;
        core->Release();
    }
}

Tween TweenManager::Add(std::shared_ptr<TweenCore> core, float duration) {
    // NaN, infinite and negative durations become 0, and such a tween reaches its end on its first
    // step after any delay.
    core->duration = std::isfinite(duration) && duration > 0 ? duration : 0.0f;
    core->createdFrame = Time::FrameCount();
    // The list holds its own reference, so the tween runs on when the caller drops the handle.
    tweens_.push_back(core);
    return Tween(std::move(core));
}

Tween TweenManager::ToFloat(std::function<float()> get, std::function<void(float)> set, float end,
                            float duration) {
    if (!get || !set) return {}; // nothing to read or write: no tween
    return Add(ValueCore<float>(std::move(get), std::move(set), end), duration);
}

Tween TweenManager::ToVector2(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end,
                              float duration) {
    if (!get || !set) return {};
    return Add(ValueCore<Vector2>(std::move(get), std::move(set), end), duration);
}

Tween TweenManager::ToVector3(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                              float duration) {
    if (!get || !set) return {};
    return Add(ValueCore<Vector3>(std::move(get), std::move(set), end), duration);
}

Tween TweenManager::ToColor(std::function<Color()> get, std::function<void(Color)> set, Color end,
                            float duration) {
    if (!get || !set) return {};
    return Add(ValueCore<Color>(std::move(get), std::move(set), end), duration);
}

Tween TweenManager::ToAlpha(std::function<Color()> get, std::function<void(Color)> set, float endAlpha,
                            float duration) {
    if (!get || !set) return {};
    struct Span {
        float start = 0, end = 0, given = 0;
    };
    auto span = std::make_shared<Span>();
    span->given = endAlpha;
    auto core = std::make_shared<TweenCore>();
    // The getter is copied, not moved, because apply needs it too.
    core->capture = [span, get](bool relative) {
        span->start = get().a;
        span->end = relative ? span->start + span->given : span->given;
    };
    // The colour is read afresh on each step and only its alpha replaced, so red, green and blue
    // can be changed by others meanwhile.
    core->apply = [span, get, set = std::move(set)](float way) {
        set(get().WithAlpha(Unclamped(span->start, span->end, way)));
    };
    return Add(std::move(core), duration);
}

Tween TweenManager::Move(Transform& t, Vector3 end, float duration) {
    // The lambdas hold a bare pointer. SetTarget ties the tween to the transform, and the core
    // looks that target up before it captures or steps, so a destroyed transform ends the tween
    // instead of being written to. The other transform tweens work the same way.
    Transform* tr = &t;
    return ToVector3([tr] { return tr->position(); }, [tr](Vector3 v) { tr->SetPosition(v); }, end, duration)
        .SetTarget(t);
}

Tween TweenManager::LocalMove(Transform& t, Vector3 end, float duration) {
    Transform* tr = &t;
    return ToVector3([tr] { return tr->localPosition(); }, [tr](Vector3 v) { tr->SetLocalPosition(v); }, end,
                     duration)
        .SetTarget(t);
}

Tween TweenManager::LocalMoveY(Transform& t, float y, float duration) {
    Transform* tr = &t;
    auto set = [tr](float v) {
        // Reads the whole position again on each step, so x and z may be moved by something else
        // at the same time.
        Vector3 p = tr->localPosition();
        p.y = v;
        tr->SetLocalPosition(p);
    };
    return ToFloat([tr] { return tr->localPosition().y; }, set, y, duration).SetTarget(t);
}

Tween TweenManager::Rotate(Transform& t, Vector3 eulerEnd, float duration) {
    Transform* tr = &t;
    // Goes through EulerCore, not ToVector3, to get the short way round for absolute ends.
    auto core =
        EulerCore([tr] { return tr->eulerAngles(); }, [tr](Vector3 e) { tr->SetEulerAngles(e); }, eulerEnd);
    return Add(std::move(core), duration).SetTarget(t);
}

Tween TweenManager::LocalRotate(Transform& t, Vector3 eulerEnd, float duration) {
    Transform* tr = &t;
    auto core = EulerCore([tr] { return tr->localEulerAngles(); },
                          [tr](Vector3 e) { tr->SetLocalEulerAngles(e); }, eulerEnd);
    return Add(std::move(core), duration).SetTarget(t);
}

Tween TweenManager::Scale(Transform& t, Vector3 end, float duration) {
    Transform* tr = &t;
    return ToVector3([tr] { return tr->localScale(); }, [tr](Vector3 v) { tr->SetLocalScale(v); }, end,
                     duration)
        .SetTarget(t);
}

int TweenManager::KillTweensOf(ObjectId target, bool complete) {
    // Index 0 would otherwise match every tween that has no target.
    if (target.index == 0) return 0;
    int killed = 0;
    // Walks by index and reads the size each time: an action may grow the list, which would
    // invalidate iterators, and a tween it adds for this target is killed as well.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<TweenCore> core = tweens_[i]; // a completion action may add tweens
        if (core->killed || !(core->target == target)) continue;
        Tween(core).Kill(complete);
        ++killed;
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    // As above, tweens added by completion actions during the walk are reached and killed too.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<TweenCore> core = tweens_[i];
        if (core->killed) continue;
        Tween(core).Kill(complete);
        ++killed;
    }
    return killed;
}

bool TweenManager::IsTweening(ObjectId target) const {
    if (target.index == 0) return false;
    // A tween whose target is gone may not be marked killed until its next step, so the target is
    // checked here as well. Paused tweens still count.
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& c) { return !c->killed && c->target == target && !c->TargetGone(); });
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](const auto& c) { return !c->killed && !c->TargetGone(); }));
}

void TweenManager::AfterUpdate(float dt) {
    const int64_t frame = Time::FrameCount();
    const size_t count = tweens_.size(); // tweens added by completion actions start next frame
    for (size_t i = 0; i < count; ++i) {
        // The copy keeps the core alive and in place if an action grows the list. Entries are
        // erased only after the loop, so the indices hold.
        std::shared_ptr<TweenCore> core = tweens_[i];
        // A tween made earlier in this frame also waits for the next one, so it is not charged
        // with time from before it existed.
        if (core->createdFrame == frame) continue;
        core->Advance(core->realTime ? Time::UnscaledDeltaTime() : dt);
    }
    // Releasing the lambdas before the erase matters when a handle is still held somewhere: its
    // core lives on, but no longer keeps what they captured.
    std::erase_if(tweens_, [](const auto& c) {
        if (c->killed) c->Release();
        return c->killed;
    });
}

} // namespace engine
