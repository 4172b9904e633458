/*
 * Checks the rules around a level: the rescue countdown, the success sequence, the fading scene
 * loader and the quit key. Tests build the objects they need in the fixture's scene, set their
 * fields, step frames of 1/60 s and read back fields, label text and the sounds a recording
 * backend collected. Fields are set before the first step, when components start. The agent
 * finder, SceneManager, Application and Input hold static state, which the fixture's destructor
 * resets.
 */
#include "engine/audio/AudioManager.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Controller/QCharacterController.h"
#include "game/LevelManager/LevelManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/QSceneManager.h"
#include "game/Other/Countdown.h"
#include "game/Other/QuitApp.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

using namespace engine;
using Level = Quarn::LevelManager::LevelManager;
namespace Other = Quarn::Other;
namespace Manager = Quarn::Manager;
namespace Controller = Quarn::Controller;

namespace {

// Builds a bank in memory with two groups over the same half-second tone: Win plays once, while
// Music loops and so is still playing after the frames a test steps.
std::shared_ptr<const SoundBank> TestBank() {
    auto bank = std::make_shared<SoundBank>();
    const char* text = R"({
        "clips": { "tone": { "length": 0.5, "parts": [ { "wave": "sine", "freq": 440 } ] } },
        "groups": { "Win": { "variations": [ "tone" ] },
                    "Music": { "variations": [ "tone" ], "loop": true } } })";
    bank->Load(JsonNode(nlohmann::json::parse(text), "test-bank.json"));
    return bank;
}

// Stands in for an AI agent: the finder below reports the objects that carry one.
struct Agent : Component {};

// ---------------------------------------------------------------------------------------------
// Rescue countdown

TEST(CountdownLabel, ReadsWholeMinutesAndSecondsWithoutLeadingZeros) {
    struct Case {
        float seconds;
        const char* label;
    };
    // The labels fit rounding both parts down, with the seconds as a remainder that keeps the sign
    // of the time. For -60.5, the -1.008 minutes round down to -2 and the remaining -0.5 s to -1,
    // giving -2:-1.
    const Case cases[] = {
        {150.0f - 1.0f / 60.0f, "2:29"},
        {245, "4:5"},
        {750, "12:30"},
        {59.99f, "0:59"},
        {0, "0:0"},
        {-0.5f, "-1:-1"},
        {-30, "-1:-30"},
        {-60.5f, "-2:-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Other::Countdown::Format(c.seconds), c.label) << c.seconds;
}

// The scene stepped here is separate from SceneManager's active one, so Active() is null until a
// test loads something.
class Frame : public testing_support::SceneFixture {
protected:
    Frame() {
        audio().SetBackend(backend);
        audio().SetBank(TestBank());
    }
    ~Frame() override {
        // A test may install a finder that refers to its own locals, so the hook must not stay for
        // the next test.
        Level::FindActiveAgents = nullptr;
        SceneManager::Clear();
        Application::ResetQuit();
        Input::Reset();
    }
    AudioManager& audio() { return scene().Service<AudioManager>(); }

    // ownMinutes is the countdown's own setting, which a level linked to it replaces at the start.
    Other::Countdown& MakeCountdown(float ownMinutes) {
        auto& object = Create("Countdown");
        label = &Create("Label", &object.transform()).AddComponent<Text>();
        auto& countdown = object.AddComponent<Other::Countdown>();
        countdown.RescueTime = ownMinutes;
        countdown.countdownText = label;
        return countdown;
    }
    Level& MakeLevel(float minutes) {
        auto& level = Create("Level").AddComponent<Level>();
        level.RescueTime = minutes;
        level.SuccessSound = "Win";
        return level;
    }
    // A player with vitals known to the game manager.
    Controller::QCharacterController& MakePlayer() {
        auto& player = Create("Player");
        auto& vitals = player.AddComponent<Controller::QCharacterController>();
        Create("GameManager").AddComponent<Manager::GameManager>().SetPlayer(&player);
        return vitals;
    }
    GameObject& MakeAgent(const std::string& name) {
        auto& object = Create(name);
        object.AddComponent<Agent>();
        return object;
    }
    void FindAgentsByMarker() {
        Level::FindActiveAgents = [](const Scene& s) {
            std::vector<GameObject*> out;
            // The search passes over inactive objects, so agents already switched off are not
            // reported.
            for (Agent* a : s.FindObjectsOfType<Agent>())
                out.push_back(&a->gameObject());
            return out;
        };
    }

    std::shared_ptr<NullAudioBackend> backend = std::make_shared<NullAudioBackend>();
    Text* label = nullptr;
};

TEST_F(Frame, LevelRescueTimeCountsWhicheverStartsFirst) {
    for (bool countdownFirst : {true, false}) {
        SCOPED_TRACE(countdownFirst ? "countdown created first" : "level manager created first");
        Other::Countdown* countdown = nullptr;
        Level* level = nullptr;
        // Both creation orders must end with the level's 2.5 minutes, not the countdown's own 9.
        if (countdownFirst) countdown = &MakeCountdown(9);
        level = &MakeLevel(2.5f);
        if (!countdownFirst) countdown = &MakeCountdown(9);
        level->countdown = countdown;

        Step(1);
        EXPECT_FLOAT_EQ(countdown->RescueTime, 2.5f);
        EXPECT_NEAR(countdown->CurTime, 150.0f - 1.0f / 60.0f, 1e-3f);
        // 150 s less one frame is 149.98, which rounds down to 2:29.
        EXPECT_EQ(label->text(), "2:29");
        Destroy(countdown->gameObject());
        Destroy(level->gameObject());
        // Lets the destroyed pair go before the second pass builds its own.
        Step(1);
    }
}

TEST_F(Frame, CountdownGoesOnPastZeroAndRaisesNothing) {
    auto& countdown = MakeCountdown(0);
    auto& level = MakeLevel(0);
    level.countdown = &countdown;
    bool won = false;
    level.SuccessEvent.AddListener([&] { won = true; });

    // 30 frames take the time from 0 to -0.5 s; the 3600 that follow reach -60.5.
    Step(30);
    EXPECT_EQ(label->text(), "-1:-1");
    Step(60 * 60);
    EXPECT_NEAR(countdown.CurTime, -60.5f, 0.01f);
    EXPECT_EQ(label->text(), "-2:-1");
    EXPECT_FALSE(won);
    EXPECT_TRUE(backend->PlaysOf("Win").empty());
}

TEST_F(Frame, SetRescueTimeRestartsTheCountdownInMinutes) {
    auto& countdown = MakeCountdown(5);
    auto& level = MakeLevel(5);
    level.countdown = &countdown;
    Step(10);

    // The level passes the new time on to its countdown, which restarts from 3 * 60 = 180 s at
    // once; the ten frames already counted are dropped.
    level.SetRescueTime(3);
    EXPECT_FLOAT_EQ(countdown.RescueTime, 3);
    EXPECT_FLOAT_EQ(countdown.CurTime, 180);

    countdown.SetRescueTime(0.5f);
    EXPECT_FLOAT_EQ(countdown.RescueTime, 0.5f);
    EXPECT_FLOAT_EQ(countdown.CurTime, 30);
    Step(1);
    EXPECT_EQ(label->text(), "0:29");
}

TEST_F(Frame, LevelWiringReachesTheNamedOperations) {
    auto& countdown = MakeCountdown(5);
    auto& level = MakeLevel(5);
    level.countdown = &countdown;
    MakePlayer();
    int raised = 0;
    level.SuccessEvent.AddListener([&] { ++raised; });
    Step(1);

    // Messages are found by their text, so these strings must match the accepted names to the
    // letter. The float 2 and the int 1 both arrive as minutes: 120 s and 60 s.
    EXPECT_TRUE(level.gameObject().SendMessage("SetRescueTime", 2.0f));
    EXPECT_FLOAT_EQ(countdown.CurTime, 120);
    EXPECT_TRUE(level.gameObject().SendMessage("SetRescueTime", 1));
    EXPECT_FLOAT_EQ(countdown.CurTime, 60);
    EXPECT_TRUE(level.gameObject().SendMessage("SsuccessGame"));
    EXPECT_EQ(raised, 1);
}

TEST_F(Frame, CountdownWithoutLabelStillCounts) {
    auto& countdown = Create("Bare").AddComponent<Other::Countdown>();
    countdown.RescueTime = 1;
    // No level is linked, so the countdown's own minute holds: 60 s less 60 frames.
    Step(60);
    EXPECT_NEAR(countdown.CurTime, 59, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Level success

TEST_F(Frame, SuccessStandsDownActiveAgentsThenCelebrates) {
    MakePlayer();
    auto& level = MakeLevel(1);
    auto& first = MakeAgent("Raptor");
    auto& second = MakeAgent("Rex");
    FindAgentsByMarker();
    audio().Play("Music");
    Step(1);

    std::vector<std::string> seen;
    // The listener runs in the middle of the call and so exposes the order: agents go down, the
    // event is raised, and the music stops after that.
    level.SuccessEvent.AddListener([&] {
        seen.push_back(first.activeSelf() || second.activeSelf() ? "agents still active" : "agents down");
        seen.push_back(audio().IsPlaying("Music") ? "music on" : "music off");
    });
    level.SsuccessGame();

    EXPECT_EQ(seen, (std::vector<std::string>{"agents down", "music on"}));
    EXPECT_FALSE(audio().IsPlaying("Music"));
    ASSERT_EQ(backend->PlaysOf("Win").size(), 1u);
    EXPECT_FLOAT_EQ(backend->PlaysOf("Win")[0].voice.volume, 1);
    EXPECT_FALSE(backend->PlaysOf("Win")[0].voice.spatial);
    EXPECT_TRUE(audio().IsPlaying("Win"));

    // The stand-down is a single pass made by the call, so an agent that appears later stays
    // active.
    auto& late = MakeAgent("LateComer");
    Step(1);
    EXPECT_TRUE(late.activeSelf());
}

TEST_F(Frame, SuccessWhileThePlayerIsDeadChangesNothing) {
    auto& vitals = MakePlayer();
    auto& level = MakeLevel(1);
    auto& agent = MakeAgent("Raptor");
    FindAgentsByMarker();
    audio().Play("Music");
    Step(1);
    // Death comes before the success call, which then skips the whole sequence: agents, event,
    // music and sound.
    vitals.Death();
    int raised = 0;
    level.SuccessEvent.AddListener([&] { ++raised; });

    level.SsuccessGame();
    EXPECT_TRUE(agent.activeSelf());
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(audio().IsPlaying("Music"));
    EXPECT_TRUE(backend->PlaysOf("Win").empty());
}

TEST_F(Frame, SuccessWhileDrivingIsWon) {
    // The controlled object is then the vehicle, which has no vitals.
    auto& vehicle = Create("Vehicle");
    Create("GameManager").AddComponent<Manager::GameManager>().SetPlayer(&vehicle);
    auto& level = MakeLevel(1);
    int raised = 0;
    level.SuccessEvent.AddListener([&] { ++raised; });
    Step(1);

    // A controlled object without vitals does not count as dead, so the win goes through.
    level.SsuccessGame();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(backend->PlaysOf("Win").size(), 1u);
}

TEST_F(Frame, SuccessLeavesAlreadyInactiveAgentsAlone) {
    MakePlayer();
    auto& level = MakeLevel(1);
    auto& pooled = MakeAgent("Pooled");
    pooled.SetActive(false);
    std::vector<GameObject*> offered;
    Level::FindActiveAgents = [&](const Scene& s) {
        std::vector<GameObject*> out;
        for (Agent* a : s.FindObjectsOfType<Agent>())
            out.push_back(&a->gameObject());
        // Keeps a copy of what the level was given, for the check below.
        offered = out;
        return out;
    };
    Step(1);
    level.SsuccessGame();
    EXPECT_TRUE(offered.empty());
    EXPECT_FALSE(pooled.activeSelf());
}

// ---------------------------------------------------------------------------------------------
// Scene loader

class SceneLoader : public Frame {
protected:
    SceneLoader() {
        SceneManager::Register(4, "Next", [](Scene& s) { s.CreateObject("NextMarker"); });
        auto& object = Create("SceneManager");
        loader = &object.AddComponent<Manager::QSceneManager>();
        curtain = &Create("Curtain", &object.transform()).AddComponent<Image>();
        curtain->SetColor(Color::Black().WithAlpha(0));
        loader->Blackground = curtain;
    }
    // Steps our scene, then lets the scene manager carry out a load it was asked for.
    void StepAndLoad(int frames, float dt = 1.0f / 60.0f) {
        // Step drives the fixture's scene alone; without the second call a requested load would
        // stay pending.
        for (int i = 0; i < frames; ++i) {
            Step(1, dt);
            SceneManager::Step(dt);
        }
    }
    Manager::QSceneManager* loader = nullptr;
    Image* curtain = nullptr;
};

TEST_F(SceneLoader, InstanceIsSetWhenConstructed) {
    EXPECT_EQ(Manager::QSceneManager::instance, loader);
}

TEST_F(SceneLoader, FadesToBlackOverTwoSecondsThenLoads) {
    loader->LoadScene(4);
    // The first darkening happens at once, with the frame time of the call's frame.
    EXPECT_EQ(curtain->color().r, 0);
    // Two seconds are 120 frames, so alpha grows by 1/120 a frame: 60 frames give 0.5, or 0.508
    // with the darkening made by the call.
    StepAndLoad(60, 1.0f / 60.0f);
    EXPECT_NEAR(curtain->alpha(), 0.5f, 0.02f);
    EXPECT_EQ(SceneManager::Active(), nullptr);

    // Now 118 frames in total, so alpha is at most 119/120 = 0.99.
    StepAndLoad(58);
    EXPECT_LT(curtain->alpha(), 1.0f);
    EXPECT_EQ(SceneManager::Active(), nullptr);

    StepAndLoad(4);
    ASSERT_NE(SceneManager::Active(), nullptr);
    EXPECT_EQ(SceneManager::Active()->buildIndex(), 4);
    EXPECT_NE(SceneManager::Active()->Find("NextMarker"), nullptr);
    EXPECT_GE(curtain->alpha(), 1.0f);
    EXPECT_EQ(curtain->color().r, 0);
}

TEST_F(SceneLoader, PausedGameLeavesTheCurtainTransparentAndNeverLoads) {
    Time::SetTimeScale(0);
    // Runs a frame at time scale 0 first, so that the darkening made by the call itself adds
    // nothing.
    Step(1);
    loader->LoadScene(4);
    StepAndLoad(600);
    EXPECT_EQ(curtain->alpha(), 0);
    EXPECT_EQ(SceneManager::Active(), nullptr);

    Time::SetTimeScale(1);
    // The fade was held, not abandoned: once time moves again, 130 frames cover its 120.
    StepAndLoad(130);
    ASSERT_NE(SceneManager::Active(), nullptr);
    EXPECT_EQ(SceneManager::Active()->buildIndex(), 4);
}

TEST_F(SceneLoader, UnknownSceneIndexIsLoggedAfterTheFade) {
    loader->LoadScene(99);
    StepAndLoad(130);
    // 99 is not registered, so the finished fade leads to no scene, and the log names the index.
    EXPECT_EQ(SceneManager::Active(), nullptr);
    EXPECT_TRUE(log.Contains("99"));
}

TEST_F(SceneLoader, LeaveGameQuitsAtOnce) {
    // Asked and checked with no frame between: unlike a load, quitting waits for no fade.
    loader->LeaveGame();
    EXPECT_TRUE(Application::QuitRequested());
}

// ---------------------------------------------------------------------------------------------
// Quit key

TEST_F(Frame, EscapeGoingDownQuitsHoldingItDoesNotAgain) {
    Create("Quit").AddComponent<ScreenDamageSpace::QuitApp>();
    Input::Reset();
    Step(1);
    EXPECT_FALSE(Application::QuitRequested());

    Input::KeyDown(Key::Escape);
    Step(1);
    EXPECT_TRUE(Application::QuitRequested());

    // Withdrawn so that a second request would show.
    Application::ResetQuit();
    // A new input frame ends the key's going-down state; quitting on the held state would ask
    // again here.
    Input::BeginFrame(); // still held next frame
    Step(1);
    EXPECT_FALSE(Application::QuitRequested());
}

} // namespace
