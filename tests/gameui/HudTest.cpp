/*
 * Builds the HUD from its content file and uses it as a player would: touches go in through Input,
 * a Step lets the sticks and buttons react, and the tests read the shared TopDownInput record or
 * the changed widgets. Other tests cover tips, stocks, damage numbers, the layout on several
 * screen shapes and the errors for spoiled content. The PoolManager has to exist before the HUD is
 * built, because the HUD adds its combat text pool to it.
 */
#include "tests/support/SceneFixture.h"

#include "engine/assets/Json.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Sprite.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Manager/CombatTextManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/TopDownInput/AimMobile.h"
#include "game/TopDownInput/TopDownInput.h"
#include "game/Ui/Hud.h"
#include "game/Ui/ResourceUi.h"
#include "game/Ui/ToolTipsUI.h"

#include <gtest/gtest.h>

using namespace engine;

namespace gameui_test {
namespace {

class HudTest : public testing_support::SceneFixture {
protected:
    // The content root and screen size are set before any test builds the HUD, and the PoolManager
    // stands ready for it.
    HudTest() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Input::Reset();
        Input::SetScreenSize({2520, 1080}); // a 21:9 phone
        pools = &Create("PoolManager").AddComponent<Quarn::Manager::PoolManager>();
    }
    // Input is shared by the whole process, so held touches and the screen size must not reach the
    // next test.
    ~HudTest() override { Input::Reset(); }

    // The Step gives the new components their first frame before a test looks at them.
    GameObject& Build() {
        GameObject& hud = Quarn::Ui::BuildHudFile(scene());
        Step();
        return hud;
    }
    // The path must lead to an active object: Find gives null for inactive ones, and the result is
    // used unchecked.
    Vector2 ScreenOf(const std::string& path) {
        return scene().Find(path)->GetComponent<RectTransform>()->position();
    }
    // One whole input frame. The feed runs after BeginFrame and before Step, so its touches are
    // seen in this same frame; an empty feed keeps fingers held where they are.
    void Frame(const std::function<void()>& feed) {
        Input::BeginFrame();
        feed();
        Step();
    }

    Quarn::Manager::PoolManager* pools;
};

TEST_F(HudTest, TheDefaultHudHasEveryPiece) {
    Build();
    auto* input = Quarn::TopDownInput::TopDownInput::instance;
    ASSERT_NE(input, nullptr);
    ASSERT_NE(Quarn::Ui::ToolTipsUI::Instance, nullptr);
    ASSERT_NE(Quarn::Manager::CombatTextManager::Instance, nullptr);
    ASSERT_NE(Quarn::Manager::ResourceManager::_Instance, nullptr);
    EXPECT_FLOAT_EQ(Quarn::Manager::ResourceManager::_Instance->PlayeGold, 500);

    // The strip shows the stocks once it refreshes.
    Step(10);
    // Starting stocks come from the content file, so changing them there means changing these
    // numbers too.
    auto* strip = scene().Find("HUD/ResourceStrip")->GetComponent<Quarn::Ui::ResourceUi>();
    EXPECT_EQ(strip->GoldText->text(), "500");
    EXPECT_EQ(strip->WoodText->text(), "300");

    // A tip appears and hides again.
    Quarn::Ui::ToolTipsUI::Instance->ShowWarningUi("金币不足，无法建造！");
    GameObject* panel = scene().Find("HUD/TipPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->transform().Find("WarningText")->gameObject().GetComponent<Text>()->text(),
              "金币不足，无法建造！");
    // Long enough to outlast the tip; Find skips inactive objects, so a hidden panel shows up as
    // null.
    RunFor(3.2f);
    EXPECT_EQ(scene().Find("HUD/TipPanel"), nullptr); // inactive again

    // A damage number comes from the pool the HUD added to the pool manager.
    ObjectPool* pool = pools->GetPoolgByName("CombatText");
    ASSERT_NE(pool, nullptr);
    GameObject& dino = Create("Dino");
    Quarn::Manager::CombatTextManager::Instance->CreateCombatText(dino.transform(), "-42");
    // The count goes to 1 while the number is shown and back to 0 once the label has switched
    // itself off.
    EXPECT_EQ(pool->ActiveCount(), 1);
    RunFor(1);
    EXPECT_EQ(pool->ActiveCount(), 0);
}

TEST_F(HudTest, EveryItemOfTheCatalogueHasItsIcon) {
    Build();
    // The loop uses EXPECT, so one run reports every missing icon along with its item.
    for (const Quarn::Item::ItemDB* item : Quarn::Item::ItemCatalogue::Shared().All())
        EXPECT_NE(SpriteRegistry::Find(item->ItemIcon), nullptr) << item->ItemName << ": " << item->ItemIcon;
}

TEST_F(HudTest, SticksAndStripStayOnScreenFromSixteenByNineToTwentyOneByNine) {
    Build();
    for (Vector2 screen :
         {Vector2{1280, 720}, Vector2{1920, 1080}, Vector2{2340, 1080}, Vector2{2520, 1080}}) {
        // No Step follows the new size, so the corners and positions read below have to be worked
        // out from the current screen on demand.
        Input::SetScreenSize(screen);
        for (const char* path : {"HUD/InputUi/MoveInput", "HUD/InputUi/AimInput",
                                 "HUD/InputUi/AutoShootButton", "HUD/ResourceStrip"}) {
            // Corner 0 is checked against the lower limits and corner 2 against the upper ones,
            // which together bound the whole rectangle.
            auto corners = scene().Find(path)->GetComponent<RectTransform>()->GetWorldCorners();
            EXPECT_GE(corners[0].x, 0) << path << " on " << screen.x;
            EXPECT_GE(corners[0].y, 0) << path;
            EXPECT_LE(corners[2].x, screen.x) << path;
            EXPECT_LE(corners[2].y, screen.y) << path;
        }
        // Each stick keeps to its thumb's half: at 1280 wide, the move stick lies left of 640 and
        // the aim stick at 640 or beyond.
        EXPECT_LT(ScreenOf("HUD/InputUi/MoveInput").x, screen.x / 2);
        EXPECT_GE(ScreenOf("HUD/InputUi/AimInput").x, screen.x / 2);
    }
}

TEST_F(HudTest, AScriptedTwoStickSessionDrivesTheInputRecord) {
    Build();
    auto* input = Quarn::TopDownInput::TopDownInput::instance;
    auto* aim = scene().Find("HUD/InputUi/AimInput")->GetComponent<Quarn::TopDownInput::AimMobile>();
    // The screen size doesn't change in this test, so the stick centres can be read once and
    // reused for every touch.
    const Vector2 move = ScreenOf("HUD/InputUi/MoveInput");
    const Vector2 aimCentre = ScreenOf("HUD/InputUi/AimInput");

    // Left thumb runs up and right, right thumb aims left.
    Frame([&] { Input::TouchDown(0, move); });
    Frame([&] { Input::TouchDown(1, aimCentre); });
    // Both fingers move in one frame under their own ids. Equal x and y offsets give a direction
    // of length 1, so each part is the root of 0.5, about 0.707.
    Frame([&] {
        Input::TouchMove(0, move + Vector2{150, 150});
        Input::TouchMove(1, aimCentre + Vector2{-60, 0});
    });
    Frame([] {});
    Frame([] {});
    EXPECT_TRUE(input->isRun);
    EXPECT_NEAR(input->MoveDirection.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(input->MoveDirection.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_TRUE(input->isAim);
    EXPECT_LT(input->AimDirection.x, -0.99f);
    // 60 pixels from the centre is enough to aim but short of the firing ring, which the 170
    // pixels below do reach.
    EXPECT_FALSE(aim->ShooterMode);

    // Into the firing ring and release there: firing mode stays, a tap fires once.
    Frame([&] { Input::TouchMove(1, aimCentre + Vector2{-170, 0}); });
    EXPECT_TRUE(aim->ShooterMode);
    Frame([&] { Input::TouchUp(1, aimCentre + Vector2{-170, 0}); });
    Frame([&] { Input::TouchDown(1, aimCentre + Vector2{-120, 0}); });
    Frame([&] { Input::TouchUp(1, aimCentre + Vector2{-120, 0}); });
    EXPECT_TRUE(input->Fire);
    // Fire is cleared by hand so that the next reading can't be this old shot.
    input->Fire = false;

    // The fire-mode toggle switches to automatic fire; holding in the ring then fires every frame.
    const Vector2 toggle = ScreenOf("HUD/InputUi/AutoShootButton");
    // Press and release come in separate frames, as a tap on the button needs both.
    Frame([&] { Input::TouchDown(2, toggle); });
    Frame([&] { Input::TouchUp(2, toggle); });
    EXPECT_TRUE(aim->AutoFire);
    Frame([&] { Input::TouchDown(1, aimCentre + Vector2{-120, 0}); });
    int fired = 0;
    for (int i = 0; i < 60; ++i) {
        // Cleared before each frame, so the sum counts the frames that fired and not one flag left
        // standing.
        input->Fire = false;
        Frame([] {});
        fired += input->Fire ? 1 : 0;
    }
    // Half a second of holding counts from the press frame: frames 29 to 60 of the loop fire.
    EXPECT_NEAR(fired, 32, 1);

    // Letting go of the move stick stops the player; aiming stays on in firing mode.
    Frame([&] { Input::TouchUp(0, move + Vector2{150, 150}); });
    // Compared exactly: the release has to write a true zero, not a small leftover.
    EXPECT_EQ(input->MoveDirection, Vector2::Zero());
    EXPECT_FALSE(input->isRun || input->isWalk);
    EXPECT_TRUE(input->isAim);
}

TEST_F(HudTest, FloatingButtonsInTheWorldTakeTapsThroughTheMainCamera) {
    Build();
    GameObject& cam = Create("Camera");
    // The camera hangs 10 up and looks straight down, so world x and z spread over the screen.
    cam.transform().SetPosition({0, 10, 0});
    cam.transform().SetRotation(Quaternion::Euler(90, 0, 0));
    auto& camera = cam.AddComponent<Camera>();
    GameObject& repair = CreateUiObject(scene(), "RepairButton", nullptr);
    repair.AddComponent<Canvas>().SetRenderMode(RenderMode::WorldSpace);
    repair.GetComponent<RectTransform>()->SetSizeDelta({100, 100});
    repair.transform().SetPosition({3, 1, 2});
    repair.transform().SetRotation(Quaternion::Euler(90, 0, 0)); // lying flat, facing the camera
    // 100 units at scale 0.01 make a button one world unit wide, reaching 0.5 to each side of x =
    // 3.
    repair.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    repair.AddComponent<Image>();
    int clicks = 0;
    repair.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    Step();
    Vector3 at = camera.WorldToScreenPoint({3, 1, 2});
    Frame([&] { Input::TouchDown(5, {at.x, at.y}); });
    Frame([&] { Input::TouchUp(5, {at.x, at.y}); });
    EXPECT_EQ(clicks, 1);
    // One unit to the side is past the half width of 0.5, so this tap must miss and the count
    // stays at 1.
    Vector3 beside = camera.WorldToScreenPoint({4, 1, 2});
    Frame([&] { Input::TouchDown(5, {beside.x, beside.y}); });
    Frame([&] { Input::TouchUp(5, {beside.x, beside.y}); });
    EXPECT_EQ(clicks, 1);
}

// Returns a reference into the caller's document, so edits through it change what is built. The
// non-const [] adds missing keys instead of failing, so this path must keep matching the layout of
// hud.json.
nlohmann::json& Curtain(nlohmann::json& hud) {
    return hud["sceneLoader"]["layout"]["children"][0];
}

TEST_F(HudTest, BadHudContentNamesWhatIsWrong) {
    JsonNode good = Content::Load("ui/hud.json");
    // spoil breaks one thing in a good document, path is the exact JSON path the error must carry,
    // and words is a piece of text its message must contain.
    struct Case {
        std::function<void(nlohmann::json&)> spoil;
        const char* path;
        const char* words;
    };
    const Case cases[] = {
        {[](nlohmann::json& j) { j["layout"]["children"][0]["children"][0]["name"] = "Move"; }, "$.layout",
         "MoveInput"},
        {[](nlohmann::json& j) { j["sticks"]["ShootIcon"] = "no_such_icon"; }, "$.sticks.ShootIcon",
         "no_such_icon"},
        {[](nlohmann::json& j) { j["tip"]["ease"] = "Wobble"; }, "$.tip.ease", "Wobble"},
        {[](nlohmann::json& j) {
             // The range is turned round, its lower end 3 above its upper end 2.
             j["combatText"]["YRandomTransform"] = {3, 2};
         },
         "$.combatText.YRandomTransform", "lower bound"},
        {[](nlohmann::json& j) { j["resourceLabels"]["capacity"] = 0; }, "$.resourceLabels.capacity",
         "from 1 to"},
        // The fade curtain must never hide or block the HUD before it fades in.
        {[](nlohmann::json& j) { j["sceneLoader"]["layout"]["canvas"]["sortingOrder"] = 0; },
         "$.sceneLoader.layout", "\"HUD\" has sortingOrder 0"},
        {[](nlohmann::json& j) { j["sceneLoader"]["Blackground"] = "Veil"; }, "$.sceneLoader.Blackground",
         "Veil"},
        {[](nlohmann::json& j) { Curtain(j)["image"]["raycastTarget"] = true; }, "$.sceneLoader.Blackground",
         "raycastTarget"},
        {[](nlohmann::json& j) { Curtain(j)["image"]["color"] = "#000000ff"; }, "$.sceneLoader.Blackground",
         "transparent black"},
        {[](nlohmann::json& j) {
             // Stretch is replaced by a fixed size: even one as large as a full HD screen is
             // refused, since a wider screen would show past its edges.
             Curtain(j).erase("stretch");
             Curtain(j)["size"] = {1920, 1080};
         },
         "$.sceneLoader.Blackground", "whole screen"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so faults don't pile up and the error can only come
        // from this case's change.
        nlohmann::json doc = good.raw();
        c.spoil(doc);
        // A scene of its own keeps a half-built HUD away from the other cases. It needs its own
        // PoolManager too, or the combat text would raise a different error.
        Scene other("Other");
        other.CreateObject("PoolManager").AddComponent<Quarn::Manager::PoolManager>();
        try {
            Quarn::Ui::BuildHud(other, JsonNode(doc, "ui/hud.json"));
            // Reached only when nothing was thrown; unlike FAIL it doesn't return, so the
            // remaining cases still run.
            ADD_FAILURE() << c.path;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

TEST_F(HudTest, TheCombatTextNeedsThePoolManager) {
    scene().Destroy(pools->gameObject());
    // The destroyed manager has to be out of the scene before the HUD looks for it.
    Step();
    try {
        Quarn::Ui::BuildHudFile(scene());
        // FAIL records the failure and returns from the test, so it doesn't pass through the catch
        // below.
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.path(), "$.combatText");
    }
}

} // namespace
} // namespace gameui_test
