/*
 * Runs tweens inside a real scene, frame by frame, and checks the values they write, when their
 * completion actions run and when their handles go dead. A tween is made through the scene's
 * TweenManager from a getter, a setter, an end and a duration, and then moves only as the fixture
 * steps the scene. The tests cover timing, control calls, killing, lifetime of targets and scenes,
 * transforms, colours and eases. Steps are a quarter second, so a duration of 1 takes four frames
 * and expected values can be counted off in quarters.
 */
#include "engine/tween/Tween.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using engine::Color;
using engine::Ease;
using engine::Tween;
using engine::TweenManager;
using engine::Vector3;

namespace {

// Frames of a quarter second keep the sums of time exact.
constexpr float kFrame = 0.25f;

// Holds the value that most tests move and a count of completion calls, so that their lambdas need
// to capture only `this`.
class TweenTest : public testing_support::SceneFixture {
protected:
    TweenManager& tweens() { return TweenManager::Of(scene()); }
    void Frames(int n) { Step(n, kFrame); }

    // No start is passed: the tween reads it through the getter, so a test sets `value` beforehand
    // to choose where the move begins.
    Tween FloatTween(float end, float duration) {
        return tweens().ToFloat([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }

    float value = 0;
    int completions = 0;
};

TEST_F(TweenTest, MovesLinearlyToTheEndThenCompletesOnceAndDies) {
    Tween t = FloatTween(10, 1).OnComplete([this] { ++completions; });
    Frames(1);
    EXPECT_FLOAT_EQ(value, 2.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(value, 7.5f);
    EXPECT_TRUE(t.IsPlaying());
    Frames(1);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    // Frames after the end show that the completion action does not run again and that the manager
    // has let the tween go.
    Frames(4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, StartsFromWhereTheValueStandsWhenItBegins) {
    value = 4;
    // Half way through, InQuad has covered 0.25 of the way from 4 to 8, which is 5.
    FloatTween(8, 1).SetEase(Ease::InQuad);
    Frames(2);
    EXPECT_FLOAT_EQ(value, 4 + 4 * 0.25f);
}

// A component whose Update starts a tween, to see on which frame the tween first moves.
class StartsTweenOnUpdate : public engine::Component {
public:
    float value = 0;
    bool started = false;

protected:
    void Update() override {
        // Update runs on each frame, so without this guard a new tween would start every time and
        // fight over the same value.
        if (started) return;
        started = true;
        TweenManager::Of(scene()).ToFloat([this] { return value; }, [this](float v) { value = v; }, 1, 1);
    }
};

TEST_F(TweenTest, ATweenStartedDuringAFrameFirstMovesOnTheNext) {
    auto& starter = Create("starter").AddComponent<StartsTweenOnUpdate>();
    // The tween is born in this frame's Update and must not be given this frame's time. The two
    // frames that follow then bring it to exactly 0.5.
    Frames(1);
    ASSERT_TRUE(starter.started);
    EXPECT_EQ(starter.value, 0);
    Frames(2);
    EXPECT_FLOAT_EQ(starter.value, 0.5f);
}

TEST_F(TweenTest, DelayIsWaitedOnceAndTheStartIsTakenAfterIt) {
    // The delay takes two frames, and each of the two loops takes four.
    FloatTween(10, 1).SetDelay(0.5f).SetLoops(2);
    Frames(1);
    value = 6; // moved by someone else during the delay
    // This frame uses up the delay exactly, so no time is left for the move and the value stays at
    // 6.
    Frames(1);
    EXPECT_EQ(value, 6);
    Frames(2);
    EXPECT_FLOAT_EQ(value, 8); // half way from 6
    // With the two frames before, this makes 1.25 s of movement, a quarter into the second loop.
    // That loop starts again from 6, the start taken after the delay, and not from the 10 that the
    // first loop reached.
    Frames(3);
    EXPECT_FLOAT_EQ(value, 6 + 4 * 0.25f); // second loop, no second delay
}

TEST_F(TweenTest, ExcessTimePastTheDelayCountsTowardsTheMove) {
    FloatTween(10, 1).SetDelay(0.1f);
    // Of the 0.25 s, 0.1 goes to the delay and 0.15 to the move, which gives 1.5 of 10. Dropping
    // the rest would make tweens late by up to a frame.
    Frames(1);
    EXPECT_NEAR(value, 1.5f, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartFromTheStartAndCompleteAfterTheLast) {
    Tween t = FloatTween(4, 1).SetLoops(3).OnComplete([this] { ++completions; });
    Frames(6);
    EXPECT_FLOAT_EQ(value, 2); // half way through the second loop
    EXPECT_EQ(t.CompletedLoops(), 1);
    // Eleven frames are 2.75 s, one frame short of the three loops, so the action must not have
    // run yet. It belongs to the whole tween and not to each loop.
    Frames(5);
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(value, 4);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    Tween t = FloatTween(4, 1).SetLoops(-1).OnComplete([this] { ++completions; });
    // 41 frames are 10.25 s: ten full loops and a quarter of the eleventh, which puts the value at
    // 1.
    Frames(41);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(t.CompletedLoops(), 10);
}

TEST_F(TweenTest, ZeroDurationEndsOnItsFirstStepAndEndlessZeroDoesNotHang) {
    // With no duration there is no fraction of the way to compute, so the first step must go
    // straight to the end.
    Tween once = FloatTween(3, 0).OnComplete([this] { ++completions; });
    Frames(1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(completions, 1);

    float other = 0;
    // A loop of zero length uses up no time, so a manager that went on looping while time was left
    // would never return from the step. Reaching the next check is part of the test.
    Tween endless = tweens().ToFloat([&] { return other; }, [&](float v) { other = v; }, 5, 0).SetLoops(-1);
    Frames(3);
    EXPECT_EQ(other, 5);
    EXPECT_TRUE(endless.IsActive());
}

TEST_F(TweenTest, StandsStillWhileTheGameIsPausedUnlessOnRealTime) {
    float real = 0;
    FloatTween(10, 1);
    tweens().ToFloat([&] { return real; }, [&](float v) { real = v; }, 10, 1).SetRealTime();
    Frames(1);
    // The scale is static state of engine::Time, so it is put back to 1 below. With it at 0,
    // `value` keeps the 2.5 of its first frame while the tween on real time goes on to 7.5.
    engine::Time::SetTimeScale(0);
    Frames(2);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FLOAT_EQ(real, 7.5f);
    engine::Time::SetTimeScale(1);
    Frames(1);
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenTest, PauseHoldsAndPlayGoesOn) {
    Tween t = FloatTween(10, 1);
    Frames(1);
    t.Pause();
    // Time that passes during a pause is not made up later: one frame after Play the value is at
    // 5, not at the end.
    Frames(4);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Frames(1);
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenTest, RestartGoesBackToTheStartAndPlaysTheWholeDurationAgain) {
    value = 2;
    Tween t = FloatTween(10, 1).OnComplete([this] { ++completions; });
    Frames(2);
    // The start value is written back at once, without waiting for a frame. Three frames later the
    // value is 2 + 8 * 0.75 = 8, which shows that the full second is played again.
    t.Restart();
    EXPECT_EQ(value, 2);
    Frames(3);
    EXPECT_FLOAT_EQ(value, 8);
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RewindGoesBackToTheStartAndWaits) {
    Tween t = FloatTween(10, 1);
    Frames(2);
    // Like Restart this writes the start value at once, but the tween then stands still until Play
    // is called.
    t.Rewind();
    EXPECT_EQ(value, 0);
    Frames(2);
    EXPECT_EQ(value, 0);
    t.Play();
    Frames(1);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenTest, AKeptTweenCanBePlayedAgainAfterItCompleted) {
    // Without this the tween would die on completing, and the Restart below would do nothing.
    Tween t = FloatTween(1, 0.5f).SetAutoKill(false);
    Frames(2);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(value, 1);
    t.Restart();
    EXPECT_EQ(value, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, RewindInsideTheCompletionActionPutsTheValueBack) {
    Tween t = FloatTween(1, 0.5f);
    // The action holds its own copy of the handle, and the lambda is mutable so that Rewind can be
    // called on that copy. Rewinding undoes the value but does not save the tween, which still
    // dies after completing.
    t.OnComplete([t]() mutable { t.Rewind(); });
    Frames(2);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RestartInsideTheCompletionActionKeepsItGoing) {
    Tween t = FloatTween(1, 0.5f);
    // Each pass takes two frames, so the six frames below fit three passes. The third call does
    // not restart, and the tween then dies as usual.
    t.OnComplete([t, this]() mutable {
        if (++completions < 3) t.Restart();
    });
    Frames(6);
    EXPECT_EQ(completions, 3);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillStopsWithoutCompletingUnlessAsked) {
    Tween a = FloatTween(10, 1).OnComplete([this] { ++completions; });
    Frames(1);
    // A plain Kill leaves the value where it stands, at 2.5, and skips the completion action.
    a.Kill();
    Frames(4);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(completions, 0);
    a.Restart(); // a killed tween stays dead
    a.Play();
    Frames(2);
    EXPECT_FLOAT_EQ(value, 2.5f);

    Tween b = FloatTween(20, 1).OnComplete([this] { ++completions; });
    // Kill(true) writes the end value and runs the action at once, even though no frame has passed
    // since the tween was made.
    b.Kill(true);
    EXPECT_EQ(value, 20);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillTweensOfATargetLeavesTheOthers) {
    auto& a = Create("a");
    auto& b = Create("b");
    engine::TweenManager& tm = tweens();
    // Tweens made for a transform count it as their target without a call to SetTarget, which is
    // how the kill below finds both the move and the scale.
    Tween ta = tm.Move(a.transform(), {4, 0, 0}, 1);
    Tween ta2 = tm.Scale(a.transform(), {2, 2, 2}, 1);
    Tween tb = tm.Move(b.transform(), {4, 0, 0}, 1);
    Frames(1);
    EXPECT_TRUE(tm.IsTweening(a.transform()));
    EXPECT_EQ(tm.KillTweensOf(a.transform()), 2);
    EXPECT_FALSE(tm.IsTweening(a.transform()));
    // a keeps the 1 it had reached after one frame, while b goes on to 2.
    Frames(1);
    EXPECT_FLOAT_EQ(a.transform().position().x, 1);
    EXPECT_FLOAT_EQ(b.transform().position().x, 2);
    EXPECT_TRUE(tb.IsPlaying());
}

TEST_F(TweenTest, KillAllStopsEveryTweenWithoutTheirActions) {
    FloatTween(10, 1).OnComplete([this] { ++completions; });
    float other = 0;
    tweens().ToFloat([&] { return other; }, [&](float v) { other = v; }, 1, 1).SetLoops(-1);
    Frames(1);
    // The endless tween is counted and killed like the other, and the actions are not run.
    EXPECT_EQ(tweens().KillAll(), 2);
    Frames(8);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, ACompletionActionMayKillEverythingAndStartNewTweens) {
    float other = 0;
    Tween later = tweens().ToFloat([&] { return other; }, [&](float v) { other = v; }, 1, 2);
    Tween fresh;
    // The action runs while the manager is stepping its tweens, so killing and adding from here
    // must not upset that walk. The fresh tween starts from 1, where the finished one left the
    // value, and first moves on the next frame.
    FloatTween(1, 0.25f).OnComplete([&] {
        tweens().KillAll();
        fresh = FloatTween(5, 1);
    });
    Frames(1);
    EXPECT_FALSE(later.IsActive());
    ASSERT_TRUE(fresh.IsActive());
    Frames(2);
    EXPECT_FLOAT_EQ(value, 1 + 4 * 0.5f);
}

// Counts setter calls after its object is gone through the same pointer the lambdas use.
struct Probe : engine::Component {
    float level = 0;
};

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedDiesQuietly) {
    auto& go = Create("label");
    auto& probe = go.AddComponent<Probe>();
    // The lambda and the test share the counter, so it can still be read after the probe is gone.
    auto calls = std::make_shared<int>(0);
    // The lambdas hold a plain pointer that dangles once the probe is destroyed. SetTarget ties
    // the tween to the probe, so the manager must stop calling them from then on.
    Probe* raw = &probe;
    Tween t = tweens()
                  .ToFloat([raw] { return raw->level; },
                           [raw, calls](float v) {
                               ++*calls;
                               raw->level = v;
                           },
                           1, 1)
                  .SetTarget(probe)
                  .OnComplete([this] { ++completions; });
    Tween move = tweens().LocalMove(go.transform(), {3, 0, 0}, 1);
    Frames(1);
    EXPECT_EQ(*calls, 1);
    engine::Destroy(go);
    // Only the first of these frames still moves the tween, as the object lives until that frame
    // ends. The count therefore stops at 2, and the completion action never runs.
    Frames(5);
    EXPECT_EQ(*calls, 2); // destruction waits for the end of the frame
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(move.IsActive());
    t.Complete(); // inert on a dead target
    EXPECT_EQ(*calls, 2);
}

TEST_F(TweenTest, HandlesOutliveTheirSceneHarmlessly) {
    Tween t;
    {
        // The scene dies at the end of this block and the manager with it. The handle then has to
        // notice by itself that its tween is gone, since the setter's pointer is dangling too.
        engine::Scene other("Other");
        auto& go = other.CreateObject("x");
        engine::Transform* tr = &go.transform();
        t = TweenManager::Of(other).ToVector3([tr] { return tr->position(); },
                                              [tr](Vector3 p) { tr->SetPosition(p); }, {1, 1, 1}, 1);
    }
    EXPECT_FALSE(t.IsActive());
    t.Complete();
    t.Restart();
    t.Kill(true);
}

TEST_F(TweenTest, LocalMoveYTouchesOnlyTheHeight) {
    auto& go = Create("text");
    go.transform().SetLocalPosition({5, 1, 7});
    tweens().LocalMoveY(go.transform(), 3, 1).SetEase(Ease::OutQuad);
    // OutQuad is at 0.75 half way, so the height is 1 + 2 * 0.75 = 2.5.
    Frames(2);
    Vector3 p = go.transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 1 + 2 * 0.75f);
    EXPECT_FLOAT_EQ(p.z, 7);
}

TEST_F(TweenTest, WorldAndLocalMovesUnderAParent) {
    auto& parent = Create("parent");
    parent.transform().SetPosition({10, 0, 0});
    auto& child = Create("child", &parent.transform());
    auto& tm = tweens();
    // The target is a world position. Under a parent at x = 10, world 12 is local 2.
    tm.Move(child.transform(), {12, 0, 0}, 1);
    Frames(4);
    EXPECT_NEAR(child.transform().position().x, 12, 1e-4f);
    EXPECT_NEAR(child.transform().localPosition().x, 2, 1e-4f);
    // This target is relative to the parent, so local (0, 4, 0) ends at world (10, 4, 0).
    tm.LocalMove(child.transform(), {0, 4, 0}, 1);
    Frames(4);
    EXPECT_NEAR(child.transform().position().x, 10, 1e-4f);
    EXPECT_NEAR(child.transform().position().y, 4, 1e-4f);
}

TEST_F(TweenTest, RelativeRollTurnsByTheAmountWithOutCirc) {
    // The aiming guide's line: from 10 degrees of roll, turn by -8 over 1 s with out-circular easing.
    auto& line = Create("line");
    line.transform().SetLocalEulerAngles({0, 0, 10});
    // SetRelative makes -8 an amount to turn and not an angle to reach. Half way, OutCirc is at
    // about 0.866, so the roll is near 3.07, and it ends at 2.
    tweens().LocalRotate(line.transform(), {0, 0, -8}, 1).SetRelative().SetEase(Ease::OutCirc);
    Frames(2);
    EXPECT_NEAR(line.transform().localEulerAngles().z, 10 - 8 * std::sqrt(0.75f), 1e-3f);
    Frames(2);
    EXPECT_NEAR(line.transform().localEulerAngles().z, 2, 1e-3f);
}

TEST_F(TweenTest, AbsoluteRotationTakesTheShortWayRound) {
    auto& go = Create("turret");
    go.transform().SetEulerAngles({0, 350, 0});
    // The short way is 40 degrees forward, so the first quarter turns 10 and arrives at 360, which
    // is 0.
    tweens().Rotate(go.transform(), {0, 30, 0}, 1);
    Frames(1);
    // 350 → 390 through 0, not back through 190.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(go.transform().eulerAngles().y, 0), 0, 1e-3f);
    Frames(3);
    EXPECT_NEAR(go.transform().eulerAngles().y, 30, 1e-3f);
}

TEST_F(TweenTest, RelativeTurnOfAFullCircle) {
    auto& go = Create("spinner");
    // As an absolute target, 360 is the same rotation as 0 and nothing would turn. Relative, the
    // angle itself is tweened: 180 degrees at half time, 270 at three quarters.
    tweens().LocalRotate(go.transform(), {0, 360, 0}, 1).SetRelative();
    Frames(2);
    EXPECT_NEAR(go.transform().forward().z, -1, 1e-4f);
    Frames(1);
    EXPECT_NEAR(go.transform().forward().x, -1, 1e-4f); // three quarters round: facing left
}

TEST_F(TweenTest, ScaleAndBackOvershoot) {
    auto& go = Create("button");
    tweens().Scale(go.transform(), {2, 2, 2}, 1).SetEase(Ease::OutBack);
    // At 0.75 OutBack stands at about 1.064, so a scale going from 1 to 2 is near 2.064 here.
    Frames(3);
    EXPECT_GT(go.transform().localScale().x, 2); // overshoots before settling
    Frames(1);
    EXPECT_FLOAT_EQ(go.transform().localScale().x, 2);
}

TEST_F(TweenTest, RelativeMoveOfAScreenPosition) {
    engine::Vector2 anchored{100, 200};
    // With SetRelative the pair {0, 150} is added to the start, so x stays at 100 and y ends at
    // 350.
    tweens()
        .ToVector2([&] { return anchored; }, [&](engine::Vector2 v) { anchored = v; }, {0, 150}, 1)
        .SetRelative()
        .SetEase(Ease::InCirc);
    Frames(4);
    EXPECT_FLOAT_EQ(anchored.x, 100);
    EXPECT_FLOAT_EQ(anchored.y, 350);
}

TEST_F(TweenTest, ColourTweenReachesTheEndColour) {
    Color c{1, 0, 0, 1};
    tweens().ToColor([&] { return c; }, [&](Color v) { c = v; }, Color{0, 0, 1, 0}, 1);
    Frames(2);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
}

TEST_F(TweenTest, AlphaTweenLeavesTheOtherChannelsToOthers) {
    Color c{1, 1, 1, 1};
    // The step must read the colour afresh and change only its alpha. Writing back a whole colour
    // kept from the start would undo the tint made between the frames.
    tweens().ToAlpha([&] { return c; }, [&](Color v) { c = v; }, 0, 1);
    Frames(1);
    c.g = 0.2f; // somebody tints it meanwhile
    Frames(1);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
}

TEST_F(TweenTest, AFlashBlinkEndsOnItsStartColour) {
    Color c{0.2f, 0.2f, 0.2f, 1};
    Tween blink = tweens()
                      .ToColor([&] { return c; }, [&](Color v) { c = v; }, Color{1, 1, 1, 0.1f}, 1)
                      .SetEase(Ease::Flash)
                      .SetLoops(-1);
    // One flash goes to the end colour and back within a loop: alpha is 0.1 after half a second
    // and 1 again after a full one.
    Frames(2);
    EXPECT_NEAR(c.a, 0.1f, 1e-5f); // full flash half way
    Frames(2);
    EXPECT_NEAR(c.a, 1, 1e-5f);
    EXPECT_NEAR(c.r, 0.2f, 1e-5f);
    EXPECT_TRUE(blink.IsPlaying());
}

TEST_F(TweenTest, AuthoredCurveDrivesTheValue) {
    // The curve reaches 1 at half time already, so the value is at its end of 8 after two of the
    // four frames.
    std::vector<engine::CurveKey> keys = {{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}};
    FloatTween(8, 1).SetEase(engine::Curve(keys));
    Frames(2);
    EXPECT_NEAR(value, 8, 1e-4f);
}

} // namespace

namespace {

// A service whose frame hook is the first to ask for the tween manager, as a click handler of the UI's
// event service would; a few more services make the scene's list grow meanwhile.
template <int N> struct Filler : engine::SceneService {
    // Each N is a type of its own and so a separate service in the scene.
    explicit Filler(engine::Scene&) {}
};

struct ClickService : engine::SceneService {
    explicit ClickService(engine::Scene& s) : scene(s) {}
    void BeginFrame(float) override {
        if (started) return;
        started = true;
        // These are created while the scene is going through its services to call BeginFrame, so
        // the list may move in memory under that walk.
        scene.Service<Filler<1>>();
        scene.Service<Filler<2>>();
        scene.Service<Filler<3>>();
        TweenManager::Of(scene).ToFloat([this] { return value; }, [this](float v) { value = v; }, 1, 0.5f);
    }
    engine::Scene& scene;
    bool started = false;
    float value = 0;
};

TEST_F(TweenTest, ATweenStartedFromAnotherServicesHookBeforeAnyTweenExisted) {
    // tweens() must not be called before the frame runs: it could create the manager early, and
    // the case under test would be gone.
    auto& clicks = scene().Service<ClickService>();
    Frames(1);
    ASSERT_TRUE(clicks.started);
    EXPECT_EQ(clicks.value, 0); // started during the frame: first moves on the next
    Frames(1);
    EXPECT_FLOAT_EQ(clicks.value, 0.5f);
}

} // namespace

namespace {

TEST_F(TweenTest, MissingGetterOrSetterMakesNoTween) {
    // The empty braces stand for a missing getter. The handle that comes back is inert, so the
    // chained calls below must do nothing.
    Tween t = tweens().ToFloat(
        {}, [](float) {}, 1, 1);
    EXPECT_FALSE(t.IsActive());
    t.SetLoops(3).SetEase(Ease::OutBack).Restart();
    Frames(2);
    EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, NonsenseEaseParametersStayFinite) {
    engine::Easing e(Ease::OutElastic);
    // These values make no sense for an elastic curve, and Evaluate has to cope with them without
    // giving infinity or NaN.
    e.period = 0;
    e.amplitude = -3;
    for (float t : {0.1f, 0.5f, 0.9f})
        EXPECT_TRUE(std::isfinite(e.Evaluate(t)));
    EXPECT_EQ(e.Evaluate(1), 1);
    // NaN compares false with everything, so plain checks for t below 0 or above 1 let it through.
    // It has to count as the start.
    EXPECT_EQ(e.Evaluate(NAN), 0);
}

} // namespace
