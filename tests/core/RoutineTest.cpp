/*
 * Exercises coroutines owned by components, then the random source and scene loading. The
 * coroutine tests start members of one host component, step frames of 1/60 s and compare the
 * strings the bodies append, so both the frame of a resume and the order show. The later tests
 * work on static state (Time, Random, SceneManager, Application) without the fixture and set up
 * what they need themselves.
 */
#include "engine/core/SceneManager.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

class Routines : public testing_support::SceneFixture {};

struct Host : Component {
    std::vector<std::string> events;

    Routine FrameWaits() {
        events.push_back("begin@" + std::to_string(Time::FrameCount()));
        co_await Wait::Frame();
        events.push_back("frame@" + std::to_string(Time::FrameCount()));
        co_await Wait::Seconds(0.5f);
        events.push_back("half@" + std::to_string(Time::FrameCount()));
    }
    Routine Forever(std::string tag) {
        // Has no end of its own, so a test that starts it must end it through its handle, its name
        // or its owner.
        for (;;) {
            co_await Wait::Frame();
            events.push_back(tag);
        }
    }
    Routine GameWait(float s) {
        co_await Wait::Seconds(s);
        events.push_back("game");
    }
    Routine RealWait(float s) {
        co_await Wait::Realtime(s);
        events.push_back("real");
    }
    Routine Child() {
        co_await Wait::Frame();
        events.push_back("child");
    }
    Routine Parent() {
        co_await Child();
        events.push_back("parent");
    }
    Routine StopsItself() {
        co_await Wait::Frame();
        // The call does not unwind the running body: it goes on to the next co_await and is not
        // resumed from there.
        StopAllCoroutines();
        events.push_back("after-stop-all");
        co_await Wait::Frame();
        events.push_back("never");
    }
};

TEST_F(Routines, RunAtOnceThenResumeAfterTheirWaits) {
    auto& h = Create("h").AddComponent<Host>();
    Step(1);  // frame 1
    h.StartCoroutine(h.FrameWaits());
    EXPECT_EQ(h.events, std::vector<std::string>{"begin@1"});
    Step(1);
    EXPECT_EQ(h.events.back(), "frame@2");
    // The wait begins in frame 2: 29 frames make 0.483 s in frame 31, and the 30th reaches 0.5 s
    // in frame 32.
    Step(29);  // 29 frames of 1/60 s: not yet half a second
    EXPECT_EQ(h.events.size(), 2u);
    Step(1);
    EXPECT_EQ(h.events.back(), "half@32");
    EXPECT_EQ(scene().Routines().Count(), 0u);
}

TEST_F(Routines, ZeroSecondWaitResumesNextFrame) {
    auto& h = Create("h").AddComponent<Host>();
    h.StartCoroutine(h.GameWait(0));
    // A zero wait still suspends, so the starting call logs nothing.
    EXPECT_TRUE(h.events.empty());
    Step(1);
    EXPECT_EQ(h.events, std::vector<std::string>{"game"});
}

TEST_F(Routines, TimeScaleZeroStopsGameWaitsButNotRealWaits) {
    auto& h = Create("h").AddComponent<Host>();
    h.StartCoroutine(h.GameWait(1));
    h.StartCoroutine(h.RealWait(1));
    Time::SetTimeScale(0);
    RunFor(2);
    EXPECT_EQ(h.events, std::vector<std::string>{"real"});
    Time::SetTimeScale(1);
    // The game wait still has its whole second left, since no game time passed during the two real
    // seconds.
    RunFor(1.1f);
    EXPECT_EQ(h.events.back(), "game");
}

TEST_F(Routines, StopByHandleByNameAndAll) {
    auto& h = Create("h").AddComponent<Host>();
    RoutineHandle a = h.StartCoroutine(h.Forever("a"));
    h.StartCoroutine(h.Forever("b"), "B");
    h.StartCoroutine(h.Forever("c"));
    Step(1);
    h.StopCoroutine(a);
    h.StopCoroutine("B");
    Step(1);
    // The first step logs a, b and c; after the two stops the second adds c alone.
    EXPECT_EQ(h.events, (std::vector<std::string>{"a", "b", "c", "c"}));
    h.StopAllCoroutines();
    Step(2);
    EXPECT_EQ(h.events.size(), 4u);
}

TEST_F(Routines, DeactivatingTheObjectEndsThemAndInactiveObjectsCannotStartThem) {
    auto& h = Create("h").AddComponent<Host>();
    h.StartCoroutine(h.Forever("x"));
    Step(1);
    h.gameObject().SetActive(false);
    // Switched back on before another frame runs, and the routine still does not come back: the
    // one event from the first step stays alone.
    h.gameObject().SetActive(true);
    Step(3);
    EXPECT_EQ(h.events.size(), 1u);
    h.gameObject().SetActive(false);
    // A refused start gives a handle that tests false.
    EXPECT_FALSE(h.StartCoroutine(h.Forever("y")));
}

TEST_F(Routines, DisablingTheComponentDoesNotEndThem) {
    auto& h = Create("h").AddComponent<Host>();
    h.StartCoroutine(h.Forever("x"));
    h.SetEnabled(false);
    Step(2);
    EXPECT_EQ(h.events.size(), 2u);
}

TEST_F(Routines, DestroyedOwnerEndsThem) {
    auto& h = Create("h").AddComponent<Host>();
    h.StartCoroutine(h.Forever("x"));
    Destroy(h.gameObject());
    Step(3);
    EXPECT_EQ(scene().Routines().Count(), 0u);
}

TEST_F(Routines, AwaitingAChildResumesWhenItEnds) {
    auto& h = Create("h").AddComponent<Host>();
    h.StartCoroutine(h.Parent());
    Step(1);
    EXPECT_EQ(h.events, (std::vector<std::string>{"child"}));
    // The child ends in the first frame and its parent is resumed one frame later, not in the same
    // one.
    Step(1);
    EXPECT_EQ(h.events, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(Routines, ARoutineMayStopItselfSafely) {
    auto& h = Create("h").AddComponent<Host>();
    h.StartCoroutine(h.StopsItself());
    Step(3);
    EXPECT_EQ(h.events, (std::vector<std::string>{"after-stop-all"}));
}

TEST(RandomSource, BoundsSeedAndScript) {
    Random::Seed(42);
    std::vector<int> first;
    std::vector<float> firstFloats;
    bool sawZero = false, sawFour = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        sawZero |= v == 0;
        sawFour |= v == 4;
        float f = Random::Range(-1.0f, 1.0f);
        // Ten pairs are kept for the comparison after reseeding; the replay has to draw int then
        // float in this same order to get the same values.
        if (i < 10) {
            first.push_back(v);
            firstFloats.push_back(f);
        }
        // The float range may return its upper bound, while the int range stops short of it.
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawZero && sawFour);
    Random::Seed(42);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(Random::Range(0, 5), first[i]);
        EXPECT_EQ(Random::Range(-1.0f, 1.0f), firstFloats[i]);
    }
    // An empty range gives back its lower bound.
    EXPECT_EQ(Random::Range(3, 3), 3);
    // Scripted values are handed out in order in place of random ones: 7 to the int draw, 0.25 to
    // the float draw, which leaves none.
    Random::Script({7, 0.25});
    EXPECT_EQ(Random::Range(0, 100), 7);
    EXPECT_FLOAT_EQ(Random::Range(0.0f, 1.0f), 0.25f);
    EXPECT_EQ(Random::ScriptedLeft(), 0u);
}

TEST(SceneLoading, AsyncLoadSwapsTheSceneAfterAFrame) {
    Time::Reset();
    int built = 0;
    SceneManager::Register(3, "Three", [&](Scene& s) {
        ++built;
        s.CreateObject("marker");
    });
    // An unregistered index yields null rather than an operation.
    EXPECT_EQ(SceneManager::LoadSceneAsync(99), nullptr);
    // The plain load has its scene active on return; the asynchronous one below is done after the
    // next step. Both run the builder, hence built ends at 2.
    SceneManager::LoadScene(3);
    Scene* first = SceneManager::Active();
    ASSERT_NE(first, nullptr);
    auto op = SceneManager::LoadSceneAsync(3);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    SceneManager::Step(1 / 60.0f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(built, 2);
    EXPECT_NE(SceneManager::Active()->Find("marker"), nullptr);
    SceneManager::Clear();
    EXPECT_EQ(SceneManager::Active(), nullptr);

    Application::ResetQuit();
    Application::Quit();
    EXPECT_TRUE(Application::QuitRequested());
    Application::ResetQuit();
}

// Looks at another object when it goes: a teardown after the object table is gone would read freed memory.
class Watcher : public Component {
public:
    Ref<GameObject> other;

protected:
    void OnDisable() override {
        // A target already destroyed gives null here; a live one is touched through name().
        if (GameObject* o = other.Get()) o->name();
    }
};

// The statement runs in a child process. std::exit destroys static objects while the scene is
// still loaded, so a crash during that teardown would show as an exit status other than 0.
TEST(SceneLoading, ExitingTheProgramWithASceneLoadedIsClean) {
    // A library may call exit() mid-frame (Xlib does when the display goes away).
    EXPECT_EXIT(
        {
            SceneManager::Register(4, "Four", [](Scene& s) {
                GameObject& a = s.CreateObject("a");
                a.AddComponent<Watcher>().other = &s.CreateObject("b");
            });
            SceneManager::LoadScene(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
