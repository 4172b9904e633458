/*
 * Tests of the whole default level with its surrounding interface: screens, overlays, sounds,
 * see-through houses, hints and menus as they work together. The level is registered with the
 * scene manager and loaded through it, and the fixture brings the player from the helicopter to
 * the ground before a test begins. Tests act through buttons, keys, damage or by moving the
 * player, step the active scene, and look objects up by path or type. The last part needs no
 * level: it builds the shell from a damaged copy of its content file and checks the error.
 */
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/render/CameraImpulse.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Effects/ScreenDamage.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/ShellBuilder.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PostManager.h"
#include "game/SeeThrough/CameraSeeThrough.h"
#include "game/SeeThrough/PlayerSeeThrough.h"
#include "game/Ui/DeathPlane.h"
#include "game/Ui/HeartRate.h"
#include "game/Ui/InputUi.h"
#include "game/Ui/TrigerTip.h"
#include "game/Ui/TutorialChat.h"
#include "game/Ui/UiLookAtCamera.h"
#include "game/Ui/BackpackPlaneUi.h"
#include "game/Ui/EquipmentPlaneUi.h"
#include "game/Ui/MainMenuUi.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/InventoryUi.h"
#include "game/Ui/StatsUI.h"
#include "game/Ui/UiManager.h"
#include "game/SeeThrough/SeeThroughParent.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using Quarn::Controller::QCharacterController;

namespace {

// The default level, loaded through the scene manager as the game does, so that a restart can reload it.
class ShellLevel : public ::testing::Test {
protected:
    // Clock, random seed and the mark that the tutorial was shown outlive a scene, so each is
    // reset first; the content root must be set before the level is loaded. After an earlier test
    // had shown the tutorial, it would otherwise not open here.
    ShellLevel() {
        Time::Reset();
        Random::Seed(1);
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Quarn::Level::ResetTutorialShown();
        Quarn::Level::LevelOptions options;
        options.tutorial = true;
        // The options are captured by copy because the scene manager calls this function again on
        // a restart, long after the constructor's local variable is gone.
        SceneManager::Register(0, "Level", [options](Scene& s) {
            Quarn::Level::BuildLevelFile(s, "level/default.json", options);
        });
        SceneManager::LoadScene(0);
        testing_support::JumpAndLand(scene(), [] { Step(); });
    }
    ~ShellLevel() override {
        // The scene is unloaded before its registration is cleared, and the time scale goes back
        // to 1 in case a test ended while paused.
        SceneManager::Unload();
        SceneManager::Clear();
        Time::SetTimeScale(1);
    }
    // The active scene is asked for on each call because a restart replaces it; a reference kept
    // across a restart would point into the old scene.
    static Scene& scene() { return *SceneManager::Active(); }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            SceneManager::Step(1.0f / 60.0f);
    }
    // The cast drops any part of a frame, so a run is never longer than asked.
    static void RunFor(float seconds) { Step(static_cast<int>(seconds * 60)); }
    // The player is reached through the game manager each time, so after a restart this gives the
    // new game's player.
    static QCharacterController& Vitals() {
        return *Quarn::Manager::GameManager::Instance->Player->GetComponent<QCharacterController>();
    }
    template <class T> static T& Find() {
        // The argument lets the search include inactive objects, which the closed death screen
        // needs.
        T* c = scene().FindObjectOfType<T>(true);
        EXPECT_NE(c, nullptr);
        return *c;
    }
    testing_support::LogCapture log;
};

TEST_F(ShellLevel, CreatesTheWholeShellAndWiresItToThePlayer) {
    Step(2);
    EXPECT_NE(Quarn::Manager::PostManager::_Instance, nullptr);
    ASSERT_NE(Quarn::Ui::UiManager::_Instacne, nullptr);
    // The UI manager must hold this very player's vitals, not just some controller.
    EXPECT_EQ(Quarn::Ui::UiManager::_Instacne->characterController.Get(), &Vitals());
    EXPECT_TRUE(Quarn::Ui::UiManager::_Instacne->equipController);
    EXPECT_EQ(Quarn::Ui::UiManager::_Instacne->ClickSound, "UiClick");
    EXPECT_TRUE(Quarn::Ui::UiManager::_Instacne->inventoryUi);
    EXPECT_TRUE(Quarn::Ui::UiManager::_Instacne->interactivrUI);
    EXPECT_TRUE(Quarn::Ui::UiManager::_Instacne->statsUI);
    EXPECT_NE(Vitals().GetComponent<Quarn::SeeThrough::PlayerSeeThrough>(), nullptr);
    EXPECT_NE(scene().FindWithTag("MainCamera")->GetComponent<CameraSeeThrough>(), nullptr);
    Find<Quarn::Ui::InputUi>();
    EXPECT_TRUE(scene().Find("HUD/InputUi/AimInput")->activeSelf()) << "the player starts with a gun";
    EXPECT_EQ(Find<Quarn::Ui::HeartRate>().HelathText->text(), "状态:良好");
}

TEST_F(ShellLevel, AHitPulsesTheScreenAndTheHeartbeatFollowsTheBands) {
    Step(2);
    QCharacterController& vitals = Vitals();
    // The picture and the camera's place are noted before the hit, as the level's own settings are
    // not known here and the checks can only compare.
    const PostProcessState before = PostProcessVolume::Evaluate(scene());
    const Vector3 cameraAt = Camera::Main()->transform().position();
    vitals.BeAttack(45, vitals.transform().position(), vitals.transform().position() + Vector3(0, 0, 3));
    // The shake and the chromatic aberration are looked at after two frames; the vignette gets
    // eight more, as it builds up gradually.
    Step(2);
    EXPECT_GE(scene().Service<CameraImpulses>().LiveCount(), 1) << "the camera shakes";
    EXPECT_GT((Camera::Main()->transform().position() - cameraAt).Magnitude(), 0.01f);
    EXPECT_NE(PostProcessVolume::Evaluate(scene()).chromaticAberration, before.chromaticAberration);
    Step(8);
    EXPECT_GT(PostProcessVolume::Evaluate(scene()).vignetteIntensity, before.vignetteIntensity);
    ScreenDamage& damage = Find<ScreenDamage>();
    // The overlay counts health on a scale of its own, so the player's share is carried over: 55
    // of 100 with an overlay maximum of 200 would be 110.
    EXPECT_NEAR(damage.CurrentHealth(), vitals.CurHealth / vitals.MaxHealth * damage.maxHealth, 0.5f);
    EXPECT_TRUE(damage.bloodyFrame->enabled());
    EXPECT_GT(damage.bloodyFrame->color().a, 0.3f);
    EXPECT_EQ(Find<Quarn::Ui::HeartRate>().HelathText->text(), "状态:轻伤");
}

// Near death the heartbeat fades in and the music dips to the fade share of its volume; healed, it comes
// back. At death it comes back too, for the death music.
TEST_F(ShellLevel, NearDeathTheHeartbeatPlaysAndTheMusicDipsThenComesBack) {
    Step(2);
    ScreenDamage& damage = Find<ScreenDamage>();
    AudioManager& audio = scene().Service<AudioManager>();
    // A setting other than 1 shows whether the dip is a share of the player's choice and whether
    // that choice comes back: with a fade volume of 0.3 the bus would go to 0.8 x 0.3 = 0.24 and
    // return to 0.8, not to 1.
    audio.SetBusVolume(AudioBus::Music, 0.8f); // the player's setting
    QCharacterController& vitals = Vitals();
    // Taking 95 percent of the maximum from a healthy player leaves 5 percent: critical, but
    // alive.
    vitals.BeAttack(vitals.MaxHealth * 0.95f);
    ASSERT_FALSE(vitals.isDead);
    // The heartbeat takes about a second to fade in, so 1.2 s sees it at full volume.
    RunFor(1.2f);
    ASSERT_TRUE(damage.pulseSound);
    EXPECT_TRUE(damage.pulseSound->isPlaying());
    EXPECT_GT(damage.pulseSound->volume(), 0.95f);
    EXPECT_NEAR(audio.BusVolume(AudioBus::Music), 0.8f * damage.audiosFadeVolume, 0.01f);
    EXPECT_NEAR(audio.BusVolume(AudioBus::Effects), 1, 1e-6f) << "the heartbeat's own bus stays";
    vitals.ChangeHalth(vitals.MaxHealth); // healed (a medkit)
    RunFor(2);
    EXPECT_FALSE(damage.pulseSound->isPlaying());
    EXPECT_FLOAT_EQ(audio.BusVolume(AudioBus::Music), 0.8f);

    // The dip is made a second time so that death, not healing, ends it; the music has to come
    // back by that way as well.
    vitals.BeAttack(vitals.MaxHealth * 0.95f);
    RunFor(1.2f);
    EXPECT_LT(audio.BusVolume(AudioBus::Music), 0.5f);
    vitals.BeAttack(vitals.MaxHealth);
    ASSERT_TRUE(vitals.isDead);
    RunFor(2);
    EXPECT_FLOAT_EQ(audio.BusVolume(AudioBus::Music), 0.8f) << "the death music is heard";
}

TEST_F(ShellLevel, TheTutorialOpensAtTheStartOfTheFirstGameAndPagesThrough) {
    Step(2);
    TutorialChat& tutorial = Find<TutorialChat>();
    ASSERT_TRUE(tutorial.tutorialChat->activeInHierarchy());
    EXPECT_EQ(tutorial.ContentTitle->text(), "欢迎来到坚守待援");
    // The reference is taken while the dialog is open, so its state can be read after it has
    // closed.
    GameObject& dialog = *tutorial.tutorialChat;
    scene().Find("Shell/TutorialChat/Dialog/Next")->GetComponent<Button>()->onClick.Invoke();
    // The page index goes from 0 to 1 with Next and back to 0 with Back.
    EXPECT_EQ(tutorial.CurTutorialChatClip, 1);
    scene().Find("Shell/TutorialChat/Dialog/Back")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(tutorial.CurTutorialChatClip, 0);
    scene().Find("Shell/TutorialChat/Dialog/Close")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_FALSE(dialog.activeSelf());
}

TEST_F(ShellLevel, DeathShowsTheDeathScreenAndRestartLoadsACleanNewGameOnce) {
    // A second of play lets the level finish setting itself up, so that the count below can be
    // compared with one taken equally late in the second game.
    Step(60);
    const int firstStart = scene().ObjectCount();
    // A new scene may take the old one's address: each game is told apart by an object of its own.
    scene().CreateObject("FirstGame");
    QCharacterController& vitals = Vitals();
    // Ten more than the maximum kills the player whatever health is left.
    vitals.BeAttack(vitals.MaxHealth + 10);
    ASSERT_TRUE(vitals.isDead);
    Quarn::Ui::DeathPlane& death = Find<Quarn::Ui::DeathPlane>();
    EXPECT_TRUE(death.gameObject().activeSelf());
    // The death screen fades in, and its restart button is expected to be usable once the plane is
    // fully opaque.
    RunFor(4);
    EXPECT_FLOAT_EQ(death.PlaneImage()->color().a, 1);
    Button& restart = *death.ReGameButton;
    ASSERT_TRUE(restart.gameObject().activeInHierarchy());
    // Both presses come before another frame runs, so the old scene and this button still exist
    // for the second one.
    restart.onClick.Invoke();
    restart.onClick.Invoke();
    int loads = 0;
    // A scene without the marker is a new one: it is counted and marked so that it counts once.
    // The loop stops early only at a second load; with the expected single load it runs all 400
    // frames, almost seven seconds, which gives a late second load time to show.
    for (int i = 0; i < 400 && loads < 2; ++i) {
        Step();
        if (!scene().Find("FirstGame")) ++loads, scene().CreateObject("FirstGame");
    }
    EXPECT_EQ(loads, 1) << "pressed twice, loaded once";
    // Vitals() finds the new player here; the reference from before the restart must not be used
    // any more.
    EXPECT_FALSE(Vitals().isDead);
    EXPECT_FALSE(Find<TutorialChat>().tutorialChat->activeSelf())
        << "the tutorial is for the first game only";
    // The new game begins in the helicopter too.
    testing_support::JumpAndLand(scene(), [] { Step(); });
    Step(60);
    // The first count was taken before the marker was created and the second includes it, hence
    // the one extra. Any further difference would be an object left over from the old game or
    // missing from the new one.
    EXPECT_EQ(scene().ObjectCount(), firstStart + 1) << "the new game holds what the first did, and the marker";
    EXPECT_FALSE(Find<Quarn::Ui::DeathPlane>().gameObject().activeSelf());
}

// The settings panel is opened by its button or by escape (the back button) and closed by its resume button
// or by escape again; while it shows, game time, the player, the animators and a creature stand still and
// real time runs on.
TEST_F(ShellLevel, TheSettingsButtonOrEscapePausesTheGameAndResumeOrEscapeGoesOn) {
    Step(2);
    // The button's event is raised directly, so neither the pointer nor the layout plays a part.
    auto click = [](const char* path) { scene().Find(path)->GetComponent<Button>()->onClick.Invoke(); };
    auto escape = [] {
        // Press and release each get a frame of their own, and BeginFrame comes before each so
        // that the key counts as newly pressed in one frame only. A press that lasted into the
        // next frame could open the panel and close it again.
        Input::BeginFrame();
        Input::KeyDown(Key::Escape);
        Step();
        Input::BeginFrame();
        Input::KeyUp(Key::Escape);
        Step();
        Input::BeginFrame();
    };
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    Animator* animator = player->GetComponentInChildren<Animator>();
    ASSERT_NE(animator, nullptr);
    // A creature in the open, walking toward the player.
    const Template* kind = scene().Templates().Find("Raptor");
    ASSERT_NE(kind, nullptr);
    const Vector3 spawnAt = player->transform().position() + Vector3(12, 0, 0);
    GameObject& raptor = Instantiate(scene(), *kind, spawnAt, Quaternion::Identity());
    // The creature is told its spawn point, and half a second then passes so that it is under way
    // before the first pause; standing still would otherwise prove nothing.
    raptor.GetComponent<Quarn::Ai::QAIBase>()->InitAi(spawnAt);
    Step(30);
    struct Case {
        bool byKey;
        // The four rows are all the pairings of the two ways to open the panel with the two ways
        // to close it.
        bool closeByKey;
    } cases[] = {{false, false}, {true, true}, {false, true}, {true, false}};
    // The closed panel is reached through its parent's transform, because the scene's own Find
    // gives null for an object that is not shown.
    GameObject& panel = scene().Find("Shell")->transform().Find("SetUpPanel")->gameObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.byKey ? "escape" : "button") + " then " + (c.closeByKey ? "escape" : "resume"));
        if (c.byKey) escape();
        else click("Shell/SettingsButton");
        ASSERT_TRUE(panel.activeSelf());
        EXPECT_EQ(Time::TimeScale(), 0);
        // The clocks, positions and animation time are noted once the panel is open and compared
        // for exact equality: a pause must not let even a small amount through.
        const double gameTime = Time::GameTime(), realTime = Time::RealTime();
        const Vector3 at = player->transform().position(), creature = raptor.transform().position();
        const float pose = animator->GetNormalizedTime();
        // Sixty frames are one second of real time; the check allows a little less, 0.9 s, for
        // rounding.
        Step(60);
        EXPECT_EQ(Time::GameTime(), gameTime);
        EXPECT_GT(Time::RealTime(), realTime + 0.9);
        EXPECT_EQ(player->transform().position(), at);
        EXPECT_EQ(raptor.transform().position(), creature);
        EXPECT_EQ(animator->GetNormalizedTime(), pose);
        // Searching backwards from position 0 can match there alone, so this asks whether the
        // label begins with the text.
        EXPECT_EQ(scene().Find("Shell/SetUpPanel/Window/Resolution")->GetComponent<Text>()->text().rfind("当前分辨率：", 0), 0u);
        if (c.closeByKey) escape();
        else click("Shell/SetUpPanel/Window/Resume");
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_EQ(Time::TimeScale(), 1);
        // A few frames after closing, game time has to be moving again, not merely have its scale
        // back.
        Step(10);
        EXPECT_GT(Time::GameTime(), gameTime);
    }
    EXPECT_NE(raptor.transform().position(), spawnAt)
        << "the creature moves while the game runs";
}

// The overlay's frame is drawn by its damage material, and the settings panel's test row moves the
// overlay by 10 a press and prints its value, while the game stands paused behind the panel; the shell's
// buttons play the UI manager's click.
TEST_F(ShellLevel, TheOverlaysFrameAndItsTestRowInTheSettingsPanelAreWired) {
    Step(2);
    ScreenDamage& damage = Find<ScreenDamage>();
    ASSERT_NE(damage.bloodyFrame->material(), nullptr);
    EXPECT_EQ(damage.bloodyFrame->material()->shader(), "UI/DamageFrame");
    EXPECT_EQ(damage.bloodyFrame->material()->GetTexture("_DamagedTex"), "blood_frame");

    auto click = [](const std::string& path) { scene().Find(path)->GetComponent<Button>()->onClick.Invoke(); };
    const std::string row = "Shell/SetUpPanel/Window/DamageTest/";
    click("Shell/SettingsButton");
    // The overlay's health is taken as found, so the test does not depend on its maximum.
    const float full = damage.CurrentHealth();
    click(row + "Decrease");
    click(row + "Decrease");
    // The game is paused, yet the label must be updated in this frame: the display may not depend
    // on game time.
    Step();
    EXPECT_FLOAT_EQ(damage.CurrentHealth(), full - 20);
    EXPECT_EQ(scene().Find(row + "HealthText")->GetComponent<Text>()->text(),
              "Health: " + std::to_string(static_cast<int>(full - 20)));
    EXPECT_TRUE(damage.bloodyFrame->enabled());
    click(row + "Increase");
    click(row + "Increase");
    Step();
    // Two steps down and two up return to the starting value, and with full health the frame is
    // hidden again.
    EXPECT_FLOAT_EQ(damage.CurrentHealth(), full);
    EXPECT_FALSE(damage.bloodyFrame->enabled());
    click("Shell/SetUpPanel/Window/Resume");
    EXPECT_EQ(Time::TimeScale(), 1);
    // Each of those six presses clicked.
    auto* recorder = dynamic_cast<NullAudioBackend*>(&scene().Service<AudioManager>().backend());
    ASSERT_NE(recorder, nullptr);
    // The six are the settings button, two decreases, two increases and resume.
    EXPECT_EQ(recorder->PlaysOf("UiClick").size(), 6u);
}

TEST_F(ShellLevel, WalkingIntoAHouseCutsItsUpperStoreysAndLeavingRestoresThem) {
    Step(2);
    std::vector<Quarn::SeeThrough::SeeThroughParent*> houses =
        scene().FindObjectsOfType<Quarn::SeeThrough::SeeThroughParent>();
    ASSERT_FALSE(houses.empty()) << "the map's houses are see-through";
    Quarn::SeeThrough::SeeThroughParent& house = *houses.front();
    ASSERT_FALSE(house.materials.empty());
    GameObject& player = *Quarn::Manager::GameManager::Instance->Player;
    // The player's own landing place serves as a spot outside the house.
    const Vector3 outside = player.transform().position();
    const float ground = house.transform().position().y;
    // Just above the house's ground the player is on the first storey, so each cut material must
    // read 2.5. The value is measured from the house's ground, which the material holds as
    // "_HeightOrigin".
    player.transform().SetPosition(house.transform().position() + Vector3(0, 0.05f, 0));
    Step(3);
    for (const auto& m : house.materials) EXPECT_FLOAT_EQ(m->GetFloat("_Height"), 2.5f);
    EXPECT_FLOAT_EQ(house.materials.front()->GetFloat("_HeightOrigin"), ground);
    player.transform().SetPosition(outside);
    Step(3);
    // Whole again: 20 when it is left, or 0 once the camera has put back what it lowered.
    for (const auto& m : house.materials) {
        const float h = m->GetFloat("_Height");
        EXPECT_TRUE(h == 20 || h == 0) << h;
    }
}

// Behind the tallest house, seen from the camera, the walls in the way are lowered smoothly; once the way
// is clear they come back whole.
TEST_F(ShellLevel, BehindATallHouseItIsLoweredSmoothlyAndComesBackWhenTheWayIsClear) {
    Step(2);
    Quarn::SeeThrough::SeeThroughParent* tallest = nullptr;
    float top = 0, reach = 0;
    // The height of the box collider decides which house is tallest, and the first one found wins
    // a tie. Half the longer side is kept with it as the distance from the centre that surely
    // clears the walls: a floor of 8 by 10 gives 5.
    for (auto* house : scene().FindObjectsOfType<Quarn::SeeThrough::SeeThroughParent>())
        if (auto* volume = house->GetComponent<BoxCollider>(); volume && volume->size().y > top)
            tallest = house, top = volume->size().y, reach = std::max(volume->size().x, volume->size().z) / 2;
    ASSERT_NE(tallest, nullptr);
    ASSERT_GE(top, 6) << "a house of several storeys";
    // The camera lowers just the walls in its way, so the smallest value over all materials tells
    // whether any has been lowered.
    auto lowest = [&] {
        float h = 1e9f;
        for (const auto& m : tallest->materials) h = std::min(h, m->GetFloat("_Height"));
        return h;
    };
    GameObject& player = *Quarn::Manager::GameManager::Instance->Player;
    const Vector3 start = player.transform().position();
    // On the far side of the house from the camera, which looks from the south.
    const Vector3 centre = tallest->transform().position();
    // Two units beyond the reach keep the player outside the house, so the storey cut does not
    // apply.
    player.transform().SetPosition(centre + Vector3(0, 0.05f, reach + 2));
    // The camera follows the player over there; once it looks past the house, the walls start going down.
    int frames = 0;
    while (lowest() >= 0 && frames < 180) Step(), ++frames;
    const float early = lowest();
    EXPECT_LT(early, 0) << "the walls in the way go down";
    EXPECT_GT(early, -1) << "smoothly, not at once";
    RunFor(1);
    EXPECT_LT(lowest(), early - 1) << "and keep going down";
    player.transform().SetPosition(start);
    // The camera has to travel back and the walls have to rise again, so this run is much longer
    // than the lowering.
    RunFor(8);
    EXPECT_GE(lowest(), 0) << "whole again";
    EXPECT_TRUE(log.Contains("清除遮蔽物"));
}

// The shell's displays that are always on screen lie over no button of the game's screens, at a phone's
// and a desktop window's size.
TEST_F(ShellLevel, TheAlwaysShownDisplaysCoverNoButton) {
    for (Vector2 size : {Vector2(1920, 1080), Vector2(1280, 720), Vector2(2400, 1080)}) {
        // The interface is laid out for the input's screen size, and the two frames let the layout
        // follow before corners are read.
        Input::SetScreenSize(size);
        Step(2);
        for (const char* path : {"Shell/HeartRate", "Shell/SettingsButton"}) {
            const auto mine = scene().Find(path)->GetComponent<RectTransform>()->GetWorldCorners();
            for (Button* b : scene().FindObjectsOfType<Button>()) {
                // The settings button is itself a button and would overlap itself.
                if (&b->gameObject() == scene().Find(path)) continue;
                const auto other = b->GetComponent<RectTransform>()->GetWorldCorners();
                // Corners 0 and 2 are opposite ones, the low and the high end of the rectangle.
                // Two rectangles overlap when each begins before the other ends on both axes; with
                // strict comparisons, edges that just touch do not count.
                const bool overlap = mine[0].x < other[2].x && other[0].x < mine[2].x && mine[0].y < other[2].y &&
                                     other[0].y < mine[2].y;
                EXPECT_FALSE(overlap) << path << " covers " << b->gameObject().name() << " at " << size.x << "x"
                                      << size.y;
            }
        }
    }
    // The screen size is shared by later tests, so the usual one is put back.
    Input::SetScreenSize({1920, 1080});
}

// The level's hints: each is a trigger with a Chinese sign over it that turns to the camera; walking in shows
// the sign, walking away hides it.
TEST_F(ShellLevel, WalkingIntoATipTriggerShowsItsSignFacingTheCamera) {
    Step(2);
    std::vector<Quarn::Ui::TrigerTip*> tips = scene().FindObjectsOfType<Quarn::Ui::TrigerTip>();
    ASSERT_GE(tips.size(), 3u) << "tips at the base spot, the first crate and a house door";
    GameObject& player = *Quarn::Manager::GameManager::Instance->Player;
    // One place away from the tips is used for them all; it is taken before the loop because the
    // player is moved inside it.
    const Vector3 away = player.transform().position() + Vector3(0, 0, 14);
    for (Quarn::Ui::TrigerTip* tip : tips) {
        SCOPED_TRACE(tip->gameObject().name());
        ASSERT_TRUE(tip->UiTip);
        GameObject& sign = tip->UiTip->gameObject();
        const std::string text = sign.transform().Find("Text")->gameObject().GetComponent<Text>()->text();
        // Length is counted in bytes, and a Chinese character takes three in UTF-8, so this asks
        // for about four characters.
        EXPECT_GE(text.size(), 12u);
        EXPECT_NE(text.find("\xe7\x82\xb9"), std::string::npos) << "a Chinese hint telling what to tap (点): " << text;
        ASSERT_NE(sign.GetComponent<Quarn::Ui::UiLookAtCamera>(), nullptr);
        // Each tip starts with the player away, so a sign left open by the tip before cannot pass
        // for this one.
        player.transform().SetPosition(away);
        Step(3);
        EXPECT_FALSE(sign.activeSelf()) << "nobody inside";
        Vector3 at = tip->transform().position();
        // The player goes to the trigger's place but keeps the present height, as the trigger's
        // own centre may lie above the ground.
        player.transform().SetPosition({at.x, player.transform().position().y, at.z + 0.3f});
        Step(3);
        EXPECT_TRUE(sign.activeInHierarchy()) << "the player walked in";
        // The vector runs from the camera to the sign, and the sign's forward must point the same
        // way, away from the viewer. A dot product above 0.99 allows about 8 degrees between them.
        const Vector3 look = sign.transform().position() - Camera::Main()->transform().position();
        EXPECT_GT(Vector3::Dot(sign.transform().forward(), look.Normalized()), 0.99f) << "its face to the camera";
        player.transform().SetPosition(away);
        Step(3);
        EXPECT_FALSE(sign.activeSelf()) << "the player walked away";
    }
}

TEST_F(ShellLevel, TheBackpackButtonOpensTheMainMenuWithTheCharacterPreview) {
    Step(2);
    auto* menu = Quarn::Ui::UiManager::_Instacne->mainMenuUi.Get();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->MainPlane->activeSelf());
    // The preview camera is off while the menu is closed, so nothing is drawn for a picture that
    // is not shown.
    EXPECT_FALSE(menu->CharacterCamera->gameObject().activeSelf());
    scene().Find("GameHud/BackpackButton")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_TRUE(menu->MainPlane->activeSelf());
    EXPECT_TRUE(menu->CharacterCamera->isActiveAndEnabled());
    EXPECT_TRUE(menu->CharacterLight->isActiveAndEnabled());
    EXPECT_TRUE(menu->BackpackPlane->gameObject().activeInHierarchy());
    EXPECT_TRUE(menu->EquipmentPlane->gameObject().activeInHierarchy());
    // The preview camera draws into a texture, and the menu's image must show that same texture;
    // the camera must also not take over as the main one.
    EXPECT_TRUE(menu->CharacterCamera->targetTexture);
    EXPECT_EQ(scene().Find("MainMenu/MainPlane/Preview")->GetComponent<Image>()->texture(),
              menu->CharacterCamera->targetTexture);
    EXPECT_NE(Camera::Main(), menu->CharacterCamera.Get());
    scene().Find("MainMenu/MainPlane/CloseButton")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_FALSE(menu->MainPlane->activeSelf());
    EXPECT_FALSE(menu->CharacterCamera->gameObject().activeSelf());
}

// The switch of the open menu hides the character screen while the backpack and equipment panels stay open,
// and shows it again; closing the menu while it is hidden leaves it whole for the next opening.
TEST_F(ShellLevel, TheMenuSwitchHidesAndShowsTheCharacterScreenWhileTheBackpackStaysOpen) {
    Step(2);
    auto* menu = Quarn::Ui::UiManager::_Instacne->mainMenuUi.Get();
    ASSERT_NE(menu, nullptr);
    auto click = [](const char* path) {
        // Find gives null for a hidden object, so a click on something the player could not see is
        // reported as a failure.
        GameObject* go = scene().Find(path);
        ASSERT_NE(go, nullptr) << path << " is not shown";
        go->GetComponent<Button>()->onClick.Invoke();
    };
    auto label = [] { return scene().Find("Shell/MenuSwitch/Label")->GetComponent<Text>()->text(); };
    EXPECT_EQ(scene().Find("Shell/MenuSwitch"), nullptr) << "no switch while the menu is closed";
    click("GameHud/BackpackButton");
    EXPECT_EQ(label(), "隐藏角色");
    click("Shell/MenuSwitch");
    // The switch turns off the menu's whole object, yet the two panels stay active in the
    // hierarchy, so they cannot be children of it.
    EXPECT_FALSE(menu->gameObject().activeSelf()) << "the character screen is hidden";
    EXPECT_TRUE(menu->BackpackPlane->gameObject().activeInHierarchy()) << "the backpack stays open";
    EXPECT_TRUE(menu->EquipmentPlane->gameObject().activeInHierarchy());
    EXPECT_EQ(label(), "显示角色");
    click("Shell/MenuSwitch");
    EXPECT_TRUE(menu->gameObject().activeSelf());
    EXPECT_TRUE(menu->MainPlane->activeInHierarchy());
    EXPECT_EQ(label(), "隐藏角色");

    // The character screen is hidden once more, so that the menu is closed from its less usual
    // state.
    click("Shell/MenuSwitch");
    EXPECT_EQ(scene().Find("MainMenu/MainPlane/CloseButton"), nullptr) << "hidden with the character screen";
    // The menu's own close button is hidden now, which leaves the backpack's way of closing. It
    // has to reset the menu's object as well, or the next opening would show the panels without
    // the character.
    menu->BackpackPlane->inventoryUi->CloseInventoryUi(); // the backpack's own close closes the menu
    EXPECT_FALSE(menu->MainPlane->activeSelf());
    EXPECT_TRUE(menu->gameObject().activeSelf()) << "whole again for the next opening";
    EXPECT_EQ(scene().Find("Shell/MenuSwitch"), nullptr);
    click("GameHud/BackpackButton");
    EXPECT_TRUE(menu->MainPlane->activeInHierarchy());
}

// The shell file with one change, built into a scene of its own.
void BuildChanged(const std::function<void(nlohmann::json&)>& change) {
    // These tests have no fixture, so what the shell refers to is prepared here: the layer name,
    // the sprites, the sound bank and a tagged main camera. An error should then come from the one
    // change and not from a missing neighbour.
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    Layers::SetName(13, "Obstacle");
    // The change is made to a local value in memory; the file on disk stays as it is.
    nlohmann::json shell = Content::Load("shell/shell.json").raw();
    change(shell);
    Scene scene("Test");
    // The scope has to stay open while objects are created, so it is declared before the first one
    // and ends with the function, ahead of the scene.
    Scene::BuildScope scope(scene);
    SpriteRegistry::Load(Content::Load("ui/sprites.json"));
    auto bank = std::make_shared<SoundBank>();
    bank->LoadContentFolder("sound");
    scene.Service<AudioManager>().SetBank(bank);
    scene.CreateObject("Main Camera").SetTag("MainCamera");
    // The node is given the file's name so that an error can say where the bad value was found.
    Quarn::Level::BuildShell(scene, JsonNode(shell, "shell/shell.json"));
}

TEST(ShellContent, BadFilesAreOneErrorNamingTheFileAndPlace) {
    // Each row makes one change and names the place the message must contain. The place is as
    // exact as the fault allows: a missing band points to the whole list, an unknown layer to its
    // entry.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* message;
    } cases[] = {
        {"no tutorial pages", [](nlohmann::json& j) { j["tutorial"]["pages"] = nlohmann::json::array(); },
         "$.tutorial.pages"},
        {"bands out of order",
         [](nlohmann::json& j) {
             // With the first and last ranges exchanged, the order first fails at the second band,
             // which is why the message names index 1.
             std::swap(j["heartRate"]["bands"][0]["range"], j["heartRate"]["bands"][2]["range"]);
         },
         "$.heartRate.bands[1].range"},
        {"a band missing", [](nlohmann::json& j) { j["heartRate"]["bands"].erase(2); }, "$.heartRate.bands"},
        {"an unknown camera layer", [](nlohmann::json& j) { j["seeThrough"]["cameraLayers"] = {"Roof"}; },
         "$.seeThrough.cameraLayers[0]"},
        {"no heartbeat clip", [](nlohmann::json& j) { j["screenDamage"]["pulseClip"] = "nope"; },
         "$.screenDamage.pulseClip"},
    };
    for (const Case& c : cases) {
        try {
            BuildChanged(c.change);
            // Reaching this line means that the changed file was accepted, which is a failure in
            // itself.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ContentError& e) {
            const std::string message = e.what();
            // The two searches are separate, so the message must hold both the file and the place
            // while its other words are free to change.
            EXPECT_NE(message.find("shell/shell.json"), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
}

} // namespace
