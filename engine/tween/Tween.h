#pragma once
// Tweens: values that move from where they are to an end value over a duration, with an ease.
//
//   auto& tweens = engine::TweenManager::Of(scene());
//   tweens.ToAlpha([img] { return img->color(); }, [img](Color c) { img->SetColor(c); }, 0.0f, 0.5f)
//       .SetTarget(*img).SetEase(Ease::InQuad).SetLoops(3)
//       .OnComplete([this] { gameObject().SetActive(false); });
//   tweens.LocalMoveY(label.transform(), 120.0f, 0.8f).SetEase(Ease::OutCirc);
//   tweens.LocalRotate(line.transform(), {0, 0, 8}, 1.0f).SetRelative().SetEase(Ease::OutCirc);
//   tweens.KillTweensOf(*img);   // stop, no completion actions
//   tweens.KillAll();            // every tween of the scene
//
// Clock. The TweenManager is a scene service advanced after Update and the timed sequences
// (SceneService::AfterUpdate), on scaled game time: while Time::TimeScale() is 0 every tween stands
// still. SetRealTime() makes one tween run on unscaled time instead. A tween created during a frame
// first advances on the next frame, so "N frames of dt after creation" means N × dt of tween time, the
// same as a Wait::Seconds started at that moment.
//
// Life of a tween: waits out its delay → takes its start value from the getter (so it starts from
// wherever the value stands at that moment; a relative tween's end is then start + the given value) →
// moves for `duration` seconds per loop → completes: writes the eased end, runs its OnComplete actions
// and dies. Loops: SetLoops(n) plays n times (1 by default), -1 loops for ever and never completes;
// each loop restarts from the start value. The delay is waited once, not per loop.
// An OnComplete action may Restart its own tween: it then plays again instead of dying. Rewinding it
// there puts the value back to the start, and the tween still dies. SetAutoKill(false) keeps a
// completed tween alive (complete, not playing) so that it can be restarted or rewound later.
//
// Control (on the handle; all are no-ops on a dead tween, and a killed tween cannot be brought back):
//   Pause()    stands still where it is.          Play()     goes on from where it stands.
//   Restart()  back to the start value (or to the delay), playing; re-arms the loops.
//   Rewind()   back to the start value, paused.   Complete() jumps to the end now: end value, OnComplete.
//   Kill(complete = false)  dies now; with `complete`, writes the end value and runs OnComplete first.
//
// Targets. SetTarget(object) ties a tween to a GameObject or a Component: KillTweensOf(target) finds
// it, and when the target is destroyed the tween dies quietly (no setter call, no OnComplete) on its
// next step. The Transform helpers below set their transform as the target themselves. Getter/setter
// tweens without a target must keep what their lambdas capture alive for as long as they run.
//
// What can be tweened:
//   ToFloat / ToVector2 / ToVector3 / ToColor (getter, setter, end, duration)   any value, e.g. an
//       anchored position of a UI rectangle (ToVector2) or a material property (ToFloat).
//   ToAlpha(getter, setter, endAlpha, duration)   only the alpha of a colour; red, green and blue are
//       read afresh on every step so another tween or code may change them meanwhile.
//   Move / LocalMove (Transform&, Vector3 end, d)   world / local position.
//   LocalMoveY(Transform&, float y, d)             the local height alone.
//   Rotate / LocalRotate (Transform&, Vector3 eulerEnd, d)   world / local Euler angles in degrees.
//       Absolute ends turn the short way round on each axis; relative ones (SetRelative) turn by the
//       given angles exactly, so a 360 turn is possible.
//   Scale (Transform&, Vector3 end, d)              local scale.
// Values are interpolated without clamping, so Back and Elastic overshoot the end; a Flash ease ends on
// the start value (Ease.h). A getter/setter tween given an empty getter or setter is no tween (a null
// handle, on which every call does nothing).
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Transform;

namespace detail {
struct TweenCore;
}

// A handle on one tween. Copies refer to the same tween; a default-constructed handle refers to none.
class Tween {
public:
    Tween() = default;

    // Settings, chainable. They may be changed at any time; a changed duration or ease applies from
    // the next step.
    Tween& SetEase(const Easing& easing);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops);
    Tween& SetRelative(bool relative = true);
    Tween& SetRealTime(bool realTime = true);
    Tween& SetAutoKill(bool autoKill);
    Tween& SetTarget(ObjectId target);
    Tween& SetTarget(const Object& target) { return SetTarget(target.Id()); }
    // Actions run in the order added, when the last loop ends (never for endless loops).
    Tween& OnComplete(std::function<void()> action);

    void Pause();
    void Play();
    void Restart();
    void Rewind();
    void Complete();
    void Kill(bool complete = false);

    // Alive: neither killed nor finished-and-gone.
    bool IsActive() const;
    bool IsPlaying() const;
    // Reached the end of its last loop (and was kept alive by SetAutoKill(false) or its OnComplete).
    bool IsComplete() const;
    // Seconds into the current loop (0 during the delay), and loops finished so far.
    float Elapsed() const;
    int CompletedLoops() const;
    float Duration() const;
    ObjectId Target() const;
    bool operator==(const Tween& o) const { return core_ == o.core_; }

private:
    friend class TweenManager;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::TweenCore> core_;
};

class TweenManager : public SceneService {
public:
    explicit TweenManager(Scene& scene);
    ~TweenManager() override;

    static TweenManager& Of(Scene& scene) { return scene.Service<TweenManager>(); }

    Tween ToFloat(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    Tween ToVector2(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end,
                    float duration);
    Tween ToVector3(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                    float duration);
    Tween ToColor(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
    Tween ToAlpha(std::function<Color()> get, std::function<void(Color)> set, float endAlpha, float duration);

    Tween Move(Transform& t, Vector3 end, float duration);
    Tween LocalMove(Transform& t, Vector3 end, float duration);
    Tween LocalMoveY(Transform& t, float y, float duration);
    Tween Rotate(Transform& t, Vector3 eulerEnd, float duration);
    Tween LocalRotate(Transform& t, Vector3 eulerEnd, float duration);
    Tween Scale(Transform& t, Vector3 end, float duration);

    // Kill every tween of the target / of the scene; with `complete`, each first jumps to its end and runs
    // its OnComplete. Return how many were killed.
    int KillTweensOf(ObjectId target, bool complete = false);
    int KillTweensOf(const Object& target, bool complete = false) {
        return KillTweensOf(target.Id(), complete);
    }
    int KillAll(bool complete = false);

    bool IsTweening(ObjectId target) const;
    bool IsTweening(const Object& target) const { return IsTweening(target.Id()); }
    // Live tweens (playing, paused or waiting out a delay).
    int ActiveCount() const;

    void AfterUpdate(float dt) override;

private:
    Tween Add(std::shared_ptr<detail::TweenCore> core, float duration);

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

} // namespace engine
