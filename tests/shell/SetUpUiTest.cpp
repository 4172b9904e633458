/*
 * Tests of the settings panel: opening it pauses the game, and its controls change the screen's
 * resolution and the frame limit. The panel sets time scale, screen size and target frame rate,
 * which belong to the whole process, so the fixture puts them back afterwards. The tests call the
 * panel's methods directly and read the results from those global settings, from the label and
 * from a count of change events.
 */
#include "game/Ui/SetUpUi.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

class SetUpUiTest : public testing_support::SceneFixture {
protected:
    SetUpUiTest() {
        // The window starts out of full screen, so a later full-screen check proves that the panel
        // switched it.
        Screen::SetSize(1920, 1080, false);
        panel = &Create("SetUpPanel");
        setUp = &panel->AddComponent<Quarn::Ui::SetUpUi>();
        setUp->Resolution = &Create("Resolution").AddComponent<Text>();
        setUp->ScreenChanged.AddListener([this] { ++changes; });
        // The panel has to be active for one frame, in which it records the starting resolution,
        // before it is closed as it is at the start of a game.
        Step();
        panel->SetActive(false);
    }
    ~SetUpUiTest() override {
        // Left as they are, a pause or a changed screen would carry over into the next test of the
        // same process.
        Time::SetTimeScale(1);
        Application::SetTargetFrameRate(60);
        Screen::SetSize(1280, 720, false);
    }
    std::string Label() const { return setUp->Resolution->text(); }

    GameObject* panel;
    Quarn::Ui::SetUpUi* setUp;
    int changes = 0;
};

TEST_F(SetUpUiTest, OpeningPausesAndShowsTheCurrentResolutionClosingResumes) {
    // A scale other than 1 shows that closing does not bring back the earlier value.
    Time::SetTimeScale(0.5f);
    setUp->SwitchSetUp();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_EQ(Label(), "当前分辨率：1920x1080");
    setUp->SwitchSetUp();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 1) << "closing sets the time scale to 1 whatever it was";
    setUp->SwitchSetUp();
    setUp->SwitchSetUp();
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(SetUpUiTest, ResolutionStepsAreTenthsOfTheStartingResolutionInFullScreen) {
    EXPECT_EQ(setUp->InitResources, (Resolution{1920, 1080, 60}));
    // Step i gives the starting size times 1 - i / 10: for i = 3 that is 1920 x 0.7 = 1344 by 1080
    // x 0.7 = 756. Each row is taken from the starting size; from the size left by the row before,
    // the third would not be 1536.
    struct Case {
        int i;
        int w, h;
    } cases[] = {{0, 1920, 1080}, {1, 1728, 972}, {2, 1536, 864}, {3, 1344, 756}, {4, 1152, 648}};
    for (const Case& c : cases) {
        setUp->SetResolution(c.i);
        EXPECT_EQ(Screen::width(), c.w) << c.i;
        EXPECT_EQ(Screen::height(), c.h) << c.i;
        EXPECT_TRUE(Screen::fullScreen());
        EXPECT_EQ(Label(), std::to_string(c.w) + "x" + std::to_string(c.h));
    }
    EXPECT_EQ(changes, 5);
}

TEST_F(SetUpUiTest, AnIndexOutsideZeroToFourDoesNothing) {
    setUp->SetResolution(2);
    for (int i : {5, -1, 100}) {
        setUp->SetResolution(i);
        EXPECT_EQ(Screen::width(), 1536) << i;
        EXPECT_EQ(Label(), "1536x864") << i;
    }
    // The one event comes from the valid call at the top; the three refused ones raise none.
    EXPECT_EQ(changes, 1);
}

TEST_F(SetUpUiTest, ResetGoesBackToTheStartingResolutionAndLeavesTheLabel) {
    setUp->SetResolution(4);
    setUp->ResetResolution();
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_EQ(Label(), "1152x648");
}

TEST_F(SetUpUiTest, TheFrameRateSwitchLiftsOrSetsTheSixtyLimit) {
    setUp->SwitchFrameLimit(true);
    // A target of -1 stands for no limit.
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    setUp->SwitchFrameLimit(false);
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    EXPECT_EQ(changes, 2);
}

// While the panel is open everything on game time stands still and real time runs on.
TEST_F(SetUpUiTest, ThePauseStopsGameTimeButNotRealTime) {
    GameObject& mover = Create("Mover");
    TweenManager::Of(scene()).Move(mover.transform(), {10, 0, 0}, 1);
    // One coroutine waits on game time and the other on real time, so the two counters show which
    // clock ran.
    struct Clock : Component {
        int game = 0, real = 0;
        Routine Game() {
            co_await Wait::Seconds(0.5f);
            ++game;
        }
        Routine Real() {
            co_await Wait::Realtime(0.5f);
            ++real;
        }
    };
    auto& clock = mover.AddComponent<Clock>();
    clock.StartCoroutine(clock.Game());
    clock.StartCoroutine(clock.Real());
    // Six frames are 0.1 s: the move is a tenth done and both waits have 0.4 s to go when the
    // pause begins.
    Step(6);
    const Vector3 at = mover.transform().position();
    setUp->SwitchSetUp();
    RunFor(1);
    EXPECT_EQ(mover.transform().position(), at);
    EXPECT_EQ(clock.game, 0);
    EXPECT_EQ(clock.real, 1);
    setUp->SwitchSetUp();
    // One more second covers the 0.9 s left of the move and the 0.4 s left of the game-time wait.
    RunFor(1);
    EXPECT_EQ(clock.game, 1);
    EXPECT_EQ(mover.transform().position(), Vector3(10, 0, 0));
}

} // namespace
