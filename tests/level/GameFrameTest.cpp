// The game frame of the default level, run as the headless runner runs it: the scene manager holds the
// level as build index 0 and steps it, with the input record fed before each frame.
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/pointer/WorldRaycaster.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/Ai/QAIBase.h"
#include "game/Camera/CameraManager.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/QSceneManager.h"
#include "game/TopDownInput/MoveMobile.h"
#include "game/TopDownInput/TopDownInput.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

#include <functional>
#include <vector>

using namespace engine;
using Quarn::Ai::QAIBase;

namespace {

// Runs the default level from the landing on: a test gets a freshly loaded scene with the player
// on the ground and moves it forward through Frame. Input, clock, random numbers and the scene
// manager are process-wide, so the constructor sets them up before the load, and the destructor
// clears the scene and the input for the next test.
class LevelFrame : public ::testing::Test {
protected:
    LevelFrame() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Time::Reset();
        // Scripted values are dropped and the seed is fixed before the level loads, so that random
        // draws repeat from run to run.
        Random::ClearScript();
        Random::Seed(1);
        Input::Reset();
        Input::SetScreenSize({1920, 1080});
        Application::ResetQuit();
        SceneManager::Register(0, "Level", [](Scene& s) { Quarn::Level::BuildLevelFile(s); });
        SceneManager::LoadScene(0);
        // The level begins in the helicopter, so the jump is played out first, stepped through
        // Frame just as the tests step it. A test about the time before the landing has to load
        // the scene again.
        testing_support::JumpAndLand(*SceneManager::Active(), [this] { Frame(); });
        Frame();
        Frame();
    }
    ~LevelFrame() override {
        // The tests store lambdas here that capture their own locals by reference. Those locals
        // are gone by now, so the hook is emptied before the level is torn down.
        QAIBase::SwitchDetails = nullptr;
        SceneManager::Clear();
        Application::ResetQuit();
        Input::Reset();
    }

    Scene& level() { return *SceneManager::Active(); }
    // One frame of a sixtieth of a second. The feed runs between BeginFrame and Step, so its
    // events belong to the frame that the scene then handles; without a feed, keys and fingers
    // stay as they were.
    void Frame(const std::function<void()>& feed = {}) {
        Input::BeginFrame();
        if (feed) feed();
        SceneManager::Step(1.0f / 60.0f);
    }
    // Press and release go into separate frames, so the level steps once with the finger down
    // before it comes up. The finger is left up, ready for the next tap.
    void Tap(Vector2 at) {
        Frame([&] { Input::TouchDown(0, at); });
        Frame([&] { Input::TouchUp(0, at); });
    }
    Vector2 ScreenOf(const char* path) {
        return level().Find(path)->GetComponent<RectTransform>()->position();
    }
    // The depth in z is dropped, so a point behind the camera is not told apart from one in front.
    Vector2 ScreenOf(Vector3 world) {
        Vector3 p = Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    Vector3 Player() { return Quarn::Manager::GameManager::Instance->Player->transform().position(); }
    // Where the ground lies under a screen point.
    Vector3 GroundUnder(Vector2 screen) {
        Ray ray = Camera::Main()->ScreenPointToRay(screen);
        RaycastHit hit;
        // The mask leaves just the ground layer, so a creature or prop in the way does not stop
        // the ray. A miss fails the test but does not end it, and the returned point then means
        // nothing.
        EXPECT_TRUE(level().Service<PhysicsWorld>().Raycast(ray.origin, ray.direction, hit, 500,
                                                            LayerMask::Of(Layers::NameToLayer("Ground"))));
        return hit.point;
    }
    // InitAi gets the spawn position and comes before the first frame. The creature has therefore
    // already lived one frame when the caller gets it, and may no longer stand exactly at the
    // given point.
    QAIBase& Spawn(const char* kind, Vector3 at) {
        const Template* t = level().Templates().Find(kind);
        EXPECT_NE(t, nullptr) << kind;
        QAIBase& ai = *Instantiate(level(), *t, at, Quaternion::Identity()).GetComponent<QAIBase>();
        ai.InitAi(at);
        Frame(); // starts: joins its faction's layer
        return ai;
    }
    Vector2 ScreenOf(const QAIBase& ai) {
        // Aims at the middle of the collider's box rather than at the transform's position, so
        // that a tap there lands on the body.
        Aabb body = ai.collider->bounds();
        return ScreenOf((body.min + body.max) * 0.5f);
    }
    // Finger 0 is the one Tap uses. The result is a pointer because there may be no such finger;
    // check it before use.
    const PointerEventData* Finger() { return EventSystem::Of(level()).Pointer(0); }

    // As a member it is constructed before the constructor's body and destroyed after the
    // destructor's, so it is in place for the load and for the clearing of the scene.
    testing_support::LogCapture log;
};

// ---------------------------------------------------------------------------------------------
// Scene loader

TEST_F(LevelFrame, TheCurtainIsATransparentTopmostImageTheSticksWorkThrough) {
    auto* loader = Quarn::Manager::QSceneManager::instance;
    ASSERT_NE(loader, nullptr);
    Image* curtain = loader->Blackground.Get();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->color(), Color::Black().WithAlpha(0));
    EXPECT_EQ(EventSystem::Of(level()).Canvases().front(), curtain->rectTransform()->canvas());
    // Corners 0 and 2 are opposite ones, so together they show that the curtain spans the whole
    // 1920 by 1080 screen set by the fixture.
    auto corners = curtain->rectTransform()->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, 0, 0.01f);
    EXPECT_NEAR(corners[0].y, 0, 0.01f);
    EXPECT_NEAR(corners[2].x, 1920, 0.01f);
    EXPECT_NEAR(corners[2].y, 1080, 0.01f);

    const Vector2 stick = ScreenOf("HUD/InputUi/MoveInput");
    Frame([&] { Input::TouchDown(0, stick); });
    // The finger goes down on the stick's centre and then moves 150 pixels to the right, so the
    // direction must come out as almost exactly +x. Letting go has to bring it back to zero within
    // the same frame.
    Frame([&] { Input::TouchMove(0, stick + Vector2{150, 0}); });
    Frame();
    auto* input = Quarn::TopDownInput::TopDownInput::instance;
    EXPECT_GT(input->MoveDirection.x, 0.99f);
    Frame([&] { Input::TouchUp(0, stick + Vector2{150, 0}); });
    EXPECT_EQ(input->MoveDirection, Vector2::Zero());
}

TEST_F(LevelFrame, LoadSceneFadesToBlackLoadsAndTheNewLevelStartsClear) {
    auto* loader = Quarn::Manager::QSceneManager::instance;
    // This reference turns false once the old level's loader is destroyed, which is how the loop
    // below notices the change of scene. The plain curtain pointer belongs to that level too, so
    // it may be read only while the reference holds.
    Ref<GameObject> oldLevel(loader->gameObject());
    Image* curtain = loader->Blackground.Get();
    const Vector2 stick = ScreenOf("HUD/InputUi/MoveInput");

    loader->LoadScene(0);
    float last = 0;
    int frames = 0;
    // The curtain darkens by half in 60 frames, one second, so it is black after 120, and one more
    // frame replaces the level: about 121 in all. The limit of 300 keeps a fade that never ends
    // from hanging the test.
    for (; oldLevel && frames < 300; ++frames) {
        EXPECT_GE(curtain->alpha(), last);
        last = curtain->alpha();
        if (frames == 60) {
            EXPECT_NEAR(last, 0.5f, 0.02f);
            // Half dark, and still no touch stops at the curtain.
            EXPECT_EQ(EventSystem::Of(level()).TopHit(stick), level().Find("HUD/InputUi/MoveInput"));
        }
        Frame();
    }
    // The last value was read before the frame that removed the level, so the screen was fully
    // black before the change and not just during it.
    EXPECT_GE(last, 1.0f);
    EXPECT_NEAR(frames, 121, 2);

    // The fresh level has its own loader, behind a clear curtain again.
    auto* fresh = Quarn::Manager::QSceneManager::instance;
    // The static instance must now point to the new level's loader. Comparing its scene with the
    // active one rules out a loader left over from the old level.
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(&fresh->scene(), &level());
    EXPECT_EQ(level().buildIndex(), 0);
    ASSERT_TRUE(fresh->Blackground);
    EXPECT_EQ(fresh->Blackground->alpha(), 0);
}

// ---------------------------------------------------------------------------------------------
// Escape (the back button): it pauses the game in the settings panel rather than throwing the game away; over
// the death screen, where the game is over, it quits.

TEST_F(LevelFrame, EscapePausesTheGameAndEscapeAgainResumesIt) {
    // Looked up through the Shell's transform because the panel starts out inactive, and the
    // scene's own Find passes over inactive objects. The death screen test relies on that: there a
    // null from Find means the panel is not showing.
    GameObject& panel = level().Find("Shell")->transform().Find("SetUpPanel")->gameObject();
    Frame([] { Input::KeyDown(Key::Space); });
    EXPECT_FALSE(panel.activeSelf());
    // The key goes down here and is released only after the next frame, so that frame shows that
    // holding it does not toggle the panel back. The release and the second press must still be
    // handled while the time scale is 0, or the game could not be resumed.
    Frame([] { Input::KeyDown(Key::Escape); });
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(Time::TimeScale(), 0);
    Frame(); // held down: nothing more
    EXPECT_TRUE(panel.activeSelf());
    Frame([] { Input::KeyUp(Key::Escape); });
    Frame([] { Input::KeyDown(Key::Escape); });
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_FALSE(Application::QuitRequested());
}

TEST_F(LevelFrame, OnTheDeathScreenEscapeQuits) {
    auto& vitals = *Quarn::Manager::GameManager::Instance->Player->GetComponent<Quarn::Controller::QCharacterController>();
    // More than full health in one blow, so that the player dies whatever health is left.
    vitals.BeAttack(vitals.MaxHealth + 10);
    Frame();
    ASSERT_NE(level().Find("Shell/DeathPlane"), nullptr) << "the death screen shows";
    Frame([] { Input::KeyDown(Key::Escape); });
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(level().Find("Shell/SetUpPanel"), nullptr) << "a finished game does not pause";
}

// ---------------------------------------------------------------------------------------------
// Taps in the world

TEST_F(LevelFrame, ATapOnACreatureOpensItsDetails) {
    std::vector<QAIBase*> clicked;
    QAIBase::SwitchDetails = [&](QAIBase& ai) { clicked.push_back(&ai); };
    const Vector3 player = Player();
    struct Case {
        const char* kind;
        const char* layer;
        Vector3 offset;
    };
    // Both creatures end up in the same level, the raptor still there when the mercenary arrives.
    // The offsets put them on opposite sides of the player, so that the second tap meets the
    // mercenary alone; the exact list also catches a double click.
    for (const Case& c : {Case{"Raptor", "Enemy", {3, 0, 5}}, Case{"Mercenary", "Companion", {-3, 0, 5}}}) {
        SCOPED_TRACE(c.kind);
        clicked.clear();
        QAIBase& ai = Spawn(c.kind, player + c.offset);
        EXPECT_EQ(ai.gameObject().layer(), Layers::NameToLayer(c.layer));
        Tap(ScreenOf(ai));
        EXPECT_EQ(clicked, std::vector<QAIBase*>{&ai});
    }
}

TEST_F(LevelFrame, TheHudOverACreatureKeepsTheTap) {
    std::vector<QAIBase*> clicked;
    QAIBase::SwitchDetails = [&](QAIBase& ai) { clicked.push_back(&ai); };
    const Vector2 stick = ScreenOf("HUD/InputUi/MoveInput");
    // The raptor is put on the ground that lies behind the stick on screen, so HUD and creature
    // compete for the same pixel. The PointerHit assertion proves that they do; without it an
    // empty click list could just mean that the tap missed.
    QAIBase& raptor = Spawn("Raptor", GroundUnder(stick));
    // Without the HUD the tap would land on the raptor.
    auto* world = level().FindObjectOfType<WorldRaycaster>();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->PointerHit(stick), &raptor.gameObject());

    auto* move = level().Find("HUD/InputUi/MoveInput")->GetComponent<Quarn::TopDownInput::MoveMobile>();
    Frame([&] { Input::TouchDown(0, stick); });
    EXPECT_TRUE(move->isPress);
    Frame([&] { Input::TouchUp(0, stick); });
    EXPECT_TRUE(clicked.empty());

    // A drag from the stick that ends on a creature in the open does not click it either.
    QAIBase& other = Spawn("Raptor", Player() + Vector3{3, 0, 5});
    Frame([&] { Input::TouchDown(0, stick); });
    // The press belongs to the stick, so releasing over the raptor is no click on it. The stick
    // must also notice the release, although the finger is no longer over it.
    Frame([&] { Input::TouchMove(0, ScreenOf(other)); });
    Frame([&] { Input::TouchUp(0, ScreenOf(other)); });
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(move->isPress);
}

TEST_F(LevelFrame, ATapOnEmptyGroundDoesNothing) {
    int clicks = 0;
    QAIBase::SwitchDetails = [&](QAIBase&) { ++clicks; };
    // The raptor is there so that a click could be counted; the tap itself goes to the player's
    // other side.
    Spawn("Raptor", Player() + Vector3{3, 0, 5});
    const Vector2 ground = ScreenOf(Player() + Vector3{-4, 0, 2});
    // The ray does meet the world there: the ground, which takes no taps.
    Ray ray = Camera::Main()->ScreenPointToRay(ground);
    RaycastHit hit;
    ASSERT_TRUE(level().Service<PhysicsWorld>().Raycast(ray.origin, ray.direction, hit, 500));
    EXPECT_EQ(hit.collider->gameObject().layer(), Layers::NameToLayer("Ground"));

    Frame([&] { Input::TouchDown(0, ground); });
    ASSERT_NE(Finger(), nullptr);
    // The finger is known to the event system, but it has pressed no object. This is checked while
    // it is still down, since the press is over after the release.
    EXPECT_FALSE(Finger()->pointerPress);
    Frame([&] { Input::TouchUp(0, ground); });
    EXPECT_EQ(clicks, 0);
}

// ---------------------------------------------------------------------------------------------
// Zoom and music

TEST_F(LevelFrame, APinchTheZoomButtonsAndTheWheelChangeTheView) {
    // This reads the field of view that the camera manager controls. The rendered camera takes it
    // over later, which is why a frame passes before Camera::Main is compared.
    auto fov = [] { return Quarn::Camera::CameraManager::_Instance->mainCamera->fieldOfView; };
    const float start = fov();
    // Two fingers in the middle of the screen spread by 50 pixels: the view widens by 10 degrees.
    Frame([] {
        // Fingers 1 and 2 are used, not 0. Their distance grows from 100 to 150 pixels, and 50
        // pixels make 10 degrees, a fifth of a degree for each.
        Input::TouchDown(1, {900, 540});
        Input::TouchDown(2, {1000, 540});
    });
    Frame([] { Input::TouchMove(2, {1050, 540}); });
    EXPECT_NEAR(fov(), start + 10, 1e-3f);
    Frame([] {
        Input::TouchUp(1, {900, 540});
        Input::TouchUp(2, {1050, 540});
    });
    Frame();
    // The rendered view follows.
    EXPECT_NEAR(Camera::Main()->fieldOfView, start + 10, 1e-3f);

    // A button changes the angle by 5 degrees, and ZoomIn is the one that widens it: from start +
    // 10 to start + 15, then two taps on ZoomOut bring it to start + 5.
    Tap(ScreenOf("HUD/InputUi/ZoomInButton"));
    EXPECT_NEAR(fov(), start + 15, 1e-3f);
    Tap(ScreenOf("HUD/InputUi/ZoomOutButton"));
    Tap(ScreenOf("HUD/InputUi/ZoomOutButton"));
    EXPECT_NEAR(fov(), start + 5, 1e-3f);
    // The buttons click.
    EXPECT_TRUE(level().Find("HUD/InputUi/ZoomOutButton")->GetComponent<AudioSource>()->isPlaying());

    // The desktop's wheel: back widens, forward brings the view closer.
    Frame([] { Input::KeyDown(Key::ZoomIn); });
    // The wheel's keys use the same step of 5. Releasing the key adds nothing, so the view stands
    // at start + 10, and the ZoomOut press alone takes it back to start + 5.
    Frame([] { Input::KeyUp(Key::ZoomIn); });
    EXPECT_NEAR(fov(), start + 10, 1e-3f);
    Frame([] { Input::KeyDown(Key::ZoomOut); });
    EXPECT_NEAR(fov(), start + 5, 1e-3f);
}

// The automatic shooter fires only at what a 16:9 screen shows, with a margin: every point on the ground
// a fifth beyond its reach, all around the player, is in view.
TEST_F(LevelFrame, TheAutomaticShooterFightsOnScreen) {
    Frame();
    auto* gun = Quarn::Manager::GameManager::Instance->Player->GetComponent<Quarn::Controller::TDCharacterShooter>();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->CurGun, nullptr);
    const float reach = gun->Range();
    EXPECT_GE(reach, 5.0f);
    const Vector3 at = Player();
    const Vector2 screen = Input::screenSize();
    ASSERT_NEAR(screen.x / screen.y, 16.0f / 9, 1e-3f);
    // 24 directions around the player, with 0 degrees along +z and 90 along +x. With a reach of 5,
    // for instance, the points lie 6 away.
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const float a = static_cast<float>(degrees) * kDeg2Rad;
        const Vector3 p = at + Vector3{std::sin(a), 0, std::cos(a)} * (reach * 1.2f);
        const Vector2 s = ScreenOf(p);
        EXPECT_TRUE(s.x >= 0 && s.x <= screen.x && s.y >= 0 && s.y <= screen.y)
            << degrees << " degrees: " << s.x << ", " << s.y;
    }
}

TEST_F(LevelFrame, CreaturesBleedAndPropsShowTheirSurface) {
    const auto* tags = Quarn::Manager::GameManager::Instance->tagLayerManager.Get();
    ASSERT_NE(tags, nullptr);
    for (const char* kind : {"Raptor", "Wolf", "Bandit", "Tyrannosaurus", "Dilophosaurus", "Mercenary"}) {
        // The creatures share one spot because the tag alone is checked here, not where they stand
        // or what they do.
        QAIBase& ai = Spawn(kind, {6, 0, 6});
        EXPECT_TRUE(ai.gameObject().CompareTag(tags->BloodTag)) << kind << " is tagged " << ai.gameObject().tag();
    }
    // The barrels by the start are metal.
    GameObject* barrel = level().Find("Barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_TRUE(barrel->CompareTag(tags->MetalTag));
}

TEST_F(LevelFrame, TheBackgroundMusicPlaysFromTheStartAndTheDeathMusicOnDeath) {
    const AudioManager& audio = level().Service<AudioManager>();
    EXPECT_TRUE(audio.IsPlaying("BackgroundMusic"));
    EXPECT_FALSE(audio.IsPlaying("DeathMusic"));
    auto* vitals =
        Quarn::Manager::GameManager::Instance->Player->GetComponent<Quarn::Controller::QCharacterController>();
    ASSERT_NE(vitals, nullptr);
    // Twice the full health kills at once; the frame after it lets the level react to the death.
    vitals->BeAttack(vitals->MaxHealth * 2);
    Frame();
    EXPECT_TRUE(audio.IsPlaying("DeathMusic"));
}

// In the helicopter the game is quiet; the background music starts when the parachute lands, once.
TEST_F(LevelFrame, TheBackgroundMusicWaitsForTheLanding) {
    // The fixture has already landed, so the level is loaded again to get back into the
    // helicopter. The scene is asked for anew after the load, because a reference to the old one
    // would dangle.
    SceneManager::LoadScene(0);
    Frame();
    Frame();
    EXPECT_FALSE(SceneManager::Active()->Service<AudioManager>().IsPlaying("BackgroundMusic"));
    testing_support::JumpAndLand(*SceneManager::Active(), [this] { Frame(); });
    Frame();
    EXPECT_TRUE(SceneManager::Active()->Service<AudioManager>().IsPlaying("BackgroundMusic"));
}

} // namespace
