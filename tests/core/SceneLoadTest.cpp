/*
 * Checks what happens to objects and components as scenes are loaded and unloaded, and to the
 * window size as resolutions change. The scene tests register two small levels, load one, build
 * objects in it and mostly go on to the other, while a counting component shows which callbacks
 * ran on the way. The screen test puts a recording device in and out. SceneManager and Screen hold
 * static state, so it is reset around the tests.
 */
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Counter : Component {
    int updates = 0, starts = 0, enables = 0, disables = 0, quits = 0;
    // Points outside the component, so the count can still be read after the scene and its
    // components are gone.
    int* quitLog = nullptr;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnApplicationQuit() override {
        ++quits;
        if (quitLog) ++*quitLog;
    }
};

class SceneLoad : public ::testing::Test {
protected:
    SceneLoad() {
        SceneManager::Clear();
        // The builders run later, at load time, so they hold i by value.
        for (int i = 0; i < 2; ++i)
            SceneManager::Register(i, "Level" + std::to_string(i), [i](Scene& s) {
                s.CreateObject("Ground" + std::to_string(i));
            });
    }
    ~SceneLoad() override { SceneManager::Clear(); }
};

TEST_F(SceneLoad, AMarkedTreeMovesIntoTheNextSceneWithItsState) {
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Scene* first = SceneManager::Active();
    GameObject& panel = first->CreateObject("LoadingPanel");
    GameObject& bar = first->CreateObject("Bar", &panel.transform());
    Counter& counter = bar.AddComponent<Counter>();
    // Held by Ref, which turns false when the crate goes; a plain reference would dangle.
    Ref<GameObject> stays(first->CreateObject("Crate"));
    SceneManager::Step(1 / 60.0f);
    SceneManager::Step(1 / 60.0f);
    DontDestroyOnLoad(bar); // marks the whole tree from its root
    ASSERT_EQ(counter.updates, 2);

    ASSERT_TRUE(SceneManager::LoadScene(1));
    Scene* second = SceneManager::Active();
    EXPECT_FALSE(stays) << "unmarked objects go with their scene";
    // The objects are moved, not rebuilt: references taken in the first scene still name them, and
    // their scene() changes.
    EXPECT_EQ(&panel.scene(), second);
    EXPECT_EQ(&counter.scene(), second);
    EXPECT_EQ(second->Find("LoadingPanel/Bar"), &bar);
    EXPECT_NE(second->Find("Ground1"), nullptr);
    SceneManager::Step(1 / 60.0f);
    EXPECT_EQ(counter.updates, 3) << "it keeps updating in the new scene";
    EXPECT_EQ(counter.starts, 1) << "and is not started again";
    // Enabled once in the first scene and again on joining the second.
    EXPECT_EQ(counter.enables, 2);
    EXPECT_EQ(counter.disables, 1) << "it left the old scene's services on the way";

    // Still marked: it survives the next load too, this time an asynchronous one.
    auto op = SceneManager::LoadSceneAsync(0);
    ASSERT_NE(op, nullptr);
    SceneManager::Step(1 / 60.0f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(&counter.scene(), SceneManager::Active());
    EXPECT_NE(SceneManager::Active()->Find("Ground0"), nullptr);
    SceneManager::Step(1 / 60.0f);
    // A lower bound, since the test does not fix whether the loading step itself also updates the
    // counter.
    EXPECT_GT(counter.updates, 3);
}

TEST_F(SceneLoad, AnInactiveSurvivorStaysInactiveAndADestroyedOneIsNotCarried) {
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Scene* first = SceneManager::Active();
    GameObject& hidden = first->CreateObject("Hidden");
    Counter& counter = hidden.AddComponent<Counter>();
    hidden.SetActive(false);
    DontDestroyOnLoad(hidden);
    GameObject& gone = first->CreateObject("Gone");
    DontDestroyOnLoad(gone);
    Ref<GameObject> goneRef(gone);
    Destroy(gone);
    SceneManager::Step(1 / 60.0f);
    ASSERT_TRUE(SceneManager::LoadScene(1));
    EXPECT_FALSE(goneRef);
    EXPECT_FALSE(hidden.activeSelf());
    EXPECT_EQ(&hidden.scene(), SceneManager::Active());
    // The single update counted below comes from the step after this, so none ran while the object
    // was hidden, before the load or across it.
    hidden.SetActive(true);
    SceneManager::Step(1 / 60.0f);
    EXPECT_EQ(counter.updates, 1);
}

TEST_F(SceneLoad, QuittingTellsEveryAwakeComponentOnce) {
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Scene* scene = SceneManager::Active();
    int told = 0;
    Counter& awake = scene->CreateObject("A").AddComponent<Counter>();
    awake.quitLog = &told;
    GameObject& sleeping = scene->CreateObject("B");
    // Switched off before the component is added, so that component is never woken; on an active
    // object, like A, it would be.
    sleeping.SetActive(false);
    Counter& neverWoken = sleeping.AddComponent<Counter>();
    neverWoken.quitLog = &told;
    SceneManager::Step(1 / 60.0f);
    // Unloading is what sends the quit callback. Both components count into told, so 1 means that
    // A alone was called.
    SceneManager::Unload();
    EXPECT_EQ(told, 1) << "a component never woken is not told";
    EXPECT_EQ(SceneManager::Active(), nullptr);
}

class FakeScreen : public ScreenDevice {
public:
    bool refuse = false;
    std::vector<std::tuple<int, int, bool>> applied;
    bool Apply(int w, int h, bool full) override {
        // Recorded before the answer is given, so refused requests are listed too.
        applied.emplace_back(w, h, full);
        return !refuse;
    }
    Resolution DisplayResolution() const override { return {1920, 1080, 60}; }
    std::vector<Resolution> DisplayModes() const override { return {{1920, 1080, 60}, {1280, 720, 60}}; }
};

TEST(ScreenModes, ResolutionChangesGoToTheWindowAtOnceAndBadOnesAreRefused) {
    Screen::SetDevice(nullptr);
    Screen::SetSize(1280, 720, false);
    EXPECT_TRUE(Screen::SetResolution(1536, 864, true)) << "headless: recorded";
    EXPECT_EQ(Screen::width(), 1536);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(Screen::currentResolution(), (Resolution{1536, 864, 60}));

    FakeScreen device;
    Screen::SetDevice(&device);
    // With a device the display's own mode is reported, not the 1536 x 864 recorded before.
    EXPECT_EQ(Screen::currentResolution(), (Resolution{1920, 1080, 60}));
    EXPECT_EQ(Screen::resolutions().size(), 2u);
    EXPECT_TRUE(Screen::SetResolution(1344, 756, true));
    ASSERT_EQ(device.applied.size(), 1u);
    EXPECT_EQ(device.applied[0], std::make_tuple(1344, 756, true));
    EXPECT_EQ(Screen::height(), 756);
    for (auto [w, h] : {std::pair{0, 720}, {1280, -1}, {Screen::kMaxSide + 1, 720}})
        EXPECT_FALSE(Screen::SetResolution(w, h, false)) << w << "x" << h;
    EXPECT_EQ(device.applied.size(), 1u) << "bad sizes never reach the window";
    device.refuse = true;
    EXPECT_FALSE(Screen::SetResolution(800, 600, false));
    EXPECT_EQ(Screen::width(), 1344) << "a refused change leaves the size";
    // The device is a local, so it is detached before it goes out of scope; the size returns to
    // what the test began with.
    Screen::SetDevice(nullptr);
    Screen::SetSize(1280, 720, false);
}

} // namespace
