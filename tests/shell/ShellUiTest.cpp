/*
 * Drives the game's UI components inside small scenes built in code and checks the state they
 * leave behind. The fixtures create bare game objects, wire the components' public pointers by
 * hand as a scene would, and then call a method or advance the scene with Step or RunFor before
 * reading active flags, colours, texts and recorded sounds. Order matters: components a UI part
 * looks up have to be in place before the Step that starts it. The material test stands apart,
 * with a scene of its own that is never advanced.
 */
#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBank.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/Gun.h"
#include "game/Tool/MyTool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/Ui/BackpackPlaneUi.h"
#include "game/Ui/DeathPlane.h"
#include "game/Ui/InputUi.h"
#include "game/Ui/InventoryUi.h"
#include "game/Ui/MainMenuUi.h"
#include "game/Ui/TrigerTip.h"
#include "game/Ui/UiLookAtCamera.h"
#include "game/Ui/TutorialChat.h"
#include "game/Ui/UiManager.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

// The dialog and the component that opens it sit on separate objects, so the component stays
// active while its dialog is hidden.
class TutorialTest : public testing_support::SceneFixture {
protected:
    TutorialTest() {
        dialog = &Create("Dialog");
        dialog->SetActive(false);
        tutorial = &Create("Tutorial").AddComponent<TutorialChat>();
        tutorial->tutorialChat = dialog;
        tutorial->ContentTitle = &Create("Title").AddComponent<Text>();
        tutorial->Content = &Create("Content").AddComponent<Text>();
        // Three pages give one middle page with a neighbour on both sides, and indices 0 to 2. The
        // second string of a clip ends up in the title and the third in the content.
        tutorial->tutorialChatClips = {{"a", "一", "第一页"}, {"b", "二", "第二页"}, {"c", "三", "第三页"}};
    }
    std::string Shown() const { return tutorial->Content->text(); }

    GameObject* dialog;
    TutorialChat* tutorial;
};

TEST_F(TutorialTest, OpensAndPagesForwardAndBackStoppingAtBothEnds) {
    tutorial->OpenTutorial();
    EXPECT_TRUE(dialog->activeSelf());
    // The first page is put on screen by this explicit call, which fills the texts from the
    // current index.
    tutorial->SwitchTutorialChatClip();
    EXPECT_EQ(Shown(), "第一页");
    // Going back from index 0 must keep index 0 and leave its page on show rather than reach -1.
    tutorial->BackPreviousTutorialChatClip();
    EXPECT_EQ(tutorial->CurTutorialChatClip, 0);
    EXPECT_EQ(Shown(), "第一页");
    tutorial->NextTutorialChatClip();
    EXPECT_EQ(tutorial->ContentTitle->text(), "二");
    // The index is 1 here: the first call moves it to 2 and the second must be absorbed, because 3
    // would lie past the last clip.
    tutorial->NextTutorialChatClip();
    tutorial->NextTutorialChatClip();
    EXPECT_EQ(tutorial->CurTutorialChatClip, 2);
    EXPECT_EQ(Shown(), "第三页");
    // A single step back has to reach page two, which shows that the absorbed press was not stored
    // up.
    tutorial->BackPreviousTutorialChatClip();
    EXPECT_EQ(Shown(), "第二页");
}

class DeathPlaneTest : public testing_support::SceneFixture {
protected:
    DeathPlaneTest() {
        TweenManager::Of(scene());
        screen = &Create("DeathPlane");
        plane = &screen->AddComponent<Image>();
        // Starts black but fully transparent, so alpha alone tells how far the fade has come.
        plane->SetColor(Color::Black().WithAlpha(0));
        death = &screen->AddComponent<Quarn::Ui::DeathPlane>();
        // With these values the fade starts 0.5 s after showing and ends at 1.5 s; the waits in
        // the tests below are chosen around those two moments.
        death->ShowTime = 1;
        death->DelayTime = 0.5f;
        death->DeathText = &Create("DeathText", &screen->transform()).AddComponent<Text>();
        GameObject& button = Create("ReGameButton", &screen->transform());
        death->ReGameButton = &button.AddComponent<Button>();
        death->ReGameButtonText = &Create("Text", &button.transform()).AddComponent<Text>();
        death->ReGameButtonText->SetColor(Color::White().WithAlpha(0));
        // Text and button start switched off one by one, apart from the screen itself, so a test
        // can see when they are turned on during the sequence.
        death->DeathText->gameObject().SetActive(false);
        button.SetActive(false);
        screen->SetActive(false);
    }
    GameObject* screen;
    Image* plane;
    Quarn::Ui::DeathPlane* death;
};

TEST_F(DeathPlaneTest, FadesToBlackAfterItsDelayThenShowsTheTextAndABlinkingButton) {
    death->ShowDeathPlane();
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(death->PlaneImage(), plane);
    // Just short of the 0.5 s delay, so the alpha must still be exactly 0.
    RunFor(0.45f);
    EXPECT_FLOAT_EQ(plane->color().a, 0);
    // Now 1.0 s in, halfway through the fade. The wide band from 0.2 to 0.8 leaves room for easing
    // and for frame rounding.
    RunFor(0.55f);
    EXPECT_GT(plane->color().a, 0.2f);
    EXPECT_LT(plane->color().a, 0.8f);
    EXPECT_FALSE(death->ReGameButton->gameObject().activeSelf());
    // Brings the total to 1.6 s, a little past the end of the fade at 1.5 s, when text and button
    // must be out.
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(plane->color().a, 1);
    EXPECT_TRUE(death->DeathText->gameObject().activeSelf());
    EXPECT_TRUE(death->ReGameButton->gameObject().activeSelf());
    // The label began at alpha 0 and is sampled at about 3.1 s and 4.6 s, once near each end of
    // its blink, hence limits instead of exact values.
    RunFor(1.5f);
    EXPECT_GT(death->ReGameButtonText->color().a, 0.5f) << "the label blinks up to white";
    RunFor(1.5f);
    EXPECT_LT(death->ReGameButtonText->color().a, 0.1f) << "and back";
}

TEST_F(DeathPlaneTest, HidingItPutsEverythingBackAsBeforeItWasShown) {
    death->ShowDeathPlane();
    // Two seconds is beyond the 1.5 s sequence, so hiding has to undo a finished screen: opaque
    // plane, visible text and button.
    RunFor(2);
    // Switched off by hand so that the check below proves hiding makes the button usable again.
    death->ReGameButton->SetInteractable(false);
    death->HideDeathPlane();
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_FLOAT_EQ(plane->color().a, 0);
    EXPECT_FALSE(death->DeathText->gameObject().activeSelf());
    EXPECT_FALSE(death->ReGameButton->gameObject().activeSelf());
    EXPECT_TRUE(death->ReGameButton->interactable());
    death->ShowDeathPlane();
    // Shorter than the 0.5 s delay. A tween left over from the first showing, or a delay that was
    // not restarted, would already have raised the alpha.
    RunFor(0.4f);
    EXPECT_FLOAT_EQ(plane->color().a, 0) << "a second death fades in after its delay again";
}

TEST_F(DeathPlaneTest, ReStartGameItselfDoesNothing) {
    death->ReStartGame();
    EXPECT_FALSE(screen->activeSelf());
}

TEST(MyToolTest, EverySlotOfEveryRendererBelowTakesTheMaterialAndTheCountStays) {
    Scene scene("Test");
    GameObject& root = scene.CreateObject("Tower");
    auto red = Material::Create(Color::Red());
    auto& a = AddPrimitivePart(root, "A", PrimitiveType::Cube, {}, Vector3::One(), red);
    // B hangs below A, two levels under the root, so the change has to go down the whole branch
    // and not just to direct children.
    auto& b = AddPrimitivePart(a, "B", PrimitiveType::Sphere, {}, Vector3::One(), red);
    // A second slot with a different material shows that the slots are replaced one for one: two
    // before, two after.
    b.GetComponent<MeshRenderer>()->materials.push_back(Material::Create(Color::Green()));
    // An inactive part must be reached as well, so the search may not skip disabled objects.
    b.SetActive(false);
    auto preview = Material::Create(Color(0, 1, 0, 0.5f));
    Quarn::Tool::MyTool::ChangeObjAllMat(root, preview);
    // Shared pointers compare by address, so the slot must hold the very preview material and not
    // an equal copy.
    EXPECT_EQ(a.GetComponent<MeshRenderer>()->materials, std::vector<std::shared_ptr<Material>>{preview});
    EXPECT_EQ(b.GetComponent<MeshRenderer>()->materials,
              (std::vector<std::shared_ptr<Material>>{preview, preview}));
    // The slots are pointed at another material; the old one, shared by both parts, must not be
    // recoloured.
    EXPECT_EQ(red->color(), Color::Red());
}

class UiManagerTest : public testing_support::SceneFixture {};

TEST_F(UiManagerTest, FindsThePlayersComponentsAmongItsParentsWhenItWakes) {
    GameObject& player = Create("Player");
    auto& bag = player.AddComponent<Quarn::Inventory::QInventory>();
    auto& vitals = player.AddComponent<Quarn::Controller::QCharacterController>();
    auto& equip = player.AddComponent<Quarn::Controller::EquipController>();
    // The manager sits on a child while the components are on the player, so it finds them only by
    // looking upwards.
    GameObject& holder = Create("UiManager", &player.transform());
    auto& ui = holder.AddComponent<Quarn::Ui::UiManager>();
    Step();
    EXPECT_EQ(Quarn::Ui::UiManager::_Instacne, &ui);
    EXPECT_EQ(ui.qInventory.Get(), &bag);
    EXPECT_EQ(ui.characterController.Get(), &vitals);
    EXPECT_EQ(ui.equipController.Get(), &equip);
    // No shooter was added to the player: a missing component leaves an empty reference and does
    // not stop the others from being found.
    EXPECT_EQ(ui.topdownShooter.Get(), nullptr);
}

// The buttons' two sounds are the groups the manager names, in 2D at full volume.
TEST_F(UiManagerTest, PlaysTheClickAndTheWarningGroupsIn2D) {
    // The root has to be set before the bank loads, since the sound folder is given relative to
    // it.
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    auto bank = std::make_shared<SoundBank>();
    bank->LoadContentFolder("sound");
    AudioManager& audio = scene().Service<AudioManager>();
    audio.SetBank(bank);
    // The checks read the plays recorded by the null backend. With any other backend the cast
    // gives null and the assertion ends the test before it is used.
    auto* recorder = dynamic_cast<NullAudioBackend*>(&audio.backend());
    ASSERT_NE(recorder, nullptr);
    auto& ui = Create("UiManager").AddComponent<Quarn::Ui::UiManager>();
    ui.ClickSound = "UiClick";
    ui.WaringSound = "UiWarning";
    // Pairs a play method with the group it must trigger, so both sounds go through the same
    // checks.
    struct Case {
        void (Quarn::Ui::UiManager::*play)();
        const char* group;
    } cases[] = {{&Quarn::Ui::UiManager::PlayClickSound, "UiClick"},
                 {&Quarn::Ui::UiManager::PlayWaringSound, "UiWarning"}};
    for (const Case& c : cases) {
        (ui.*c.play)();
        const auto plays = recorder->PlaysOf(c.group);
        // Exactly one play is expected. This is an assertion because the next lines read element
        // 0, which an empty list would not have.
        ASSERT_EQ(plays.size(), 1u) << c.group;
        EXPECT_FALSE(plays[0].voice.spatial) << c.group;
        // The voice must carry the group's own volume, with nothing taken off for distance.
        EXPECT_FLOAT_EQ(plays[0].voice.volume, bank->FindGroup(c.group)->volume) << c.group;
    }
}

// The menu starts hidden with its backpack panel on the player's backpack, which the UI manager knows;
// opening shows the preview and the panel, closing hides the preview again.
TEST_F(UiManagerTest, TheMainMenuTakesThePlayersBackpackAndStartsHidden) {
    GameObject& player = Create("Player");
    auto& bag = player.AddComponent<Quarn::Inventory::QInventory>();
    Create("UiManager", &player.transform()).AddComponent<Quarn::Ui::UiManager>();
    GameObject& menuObject = Create("MainMenu");
    GameObject& plane = Create("MainPlane", &menuObject.transform());
    GameObject& backpackObject = Create("BackpackPlane", &menuObject.transform());
    auto& backpackPlane = backpackObject.AddComponent<Quarn::Ui::BackpackPlaneUi>();
    auto& panel = Create("BackpackPanel", &backpackObject.transform()).AddComponent<Quarn::Ui::InventoryUi>();
    panel.gameObject().SetActive(false);
    // The panel is wired before the menu is added and the scene stepped, because the backpack is
    // handed on through this pointer when the menu starts.
    backpackPlane.inventoryUi = &panel;
    auto& menu = menuObject.AddComponent<Quarn::Ui::MainMenuUi>();
    menu.MainPlane = &plane;
    menu.BackpackPlane = &backpackPlane;
    menu.CharacterCamera = &Create("CharacterCamera").AddComponent<Camera>();
    menu.CharacterLight = &Create("CharacterLight").AddComponent<Light>();
    Step();

    // Compares addresses: the panel shows the bag's own item list, so it is not working on a copy
    // that could fall out of date.
    EXPECT_EQ(panel._itemEntities, &bag.itemEntities);
    EXPECT_EQ(panel.Container(), &bag);
    EXPECT_FALSE(panel.IsShown());
    // Camera and light are not children of the menu, so hiding the menu's objects would not switch
    // them off; they are checked on their own.
    for (GameObject* part : {&plane, &menu.CharacterCamera->gameObject(), &menu.CharacterLight->gameObject()})
        EXPECT_FALSE(part->activeSelf()) << part->name();

    menu.OpenBackpackPlane();
    for (GameObject* part : {&plane, &menu.CharacterCamera->gameObject(), &menu.CharacterLight->gameObject(),
                             &panel.gameObject()})
        EXPECT_TRUE(part->activeSelf()) << part->name();
    menu.CloseMainPlane();
    for (GameObject* part : {&plane, &menu.CharacterCamera->gameObject(), &menu.CharacterLight->gameObject()})
        EXPECT_FALSE(part->activeSelf()) << part->name();
    // This toggles the menu object itself, not its main plane. It is still active after closing,
    // so the first call hides it and the second brings it back.
    menu.SwitchUi();
    EXPECT_FALSE(menuObject.activeSelf());
    menu.SwitchUi();
    EXPECT_TRUE(menuObject.activeSelf());
}

// The aim stick and the reload button follow the gun equipped when the sticks start; without a UI manager
// or an equipment controller they are left as the scene made them.
TEST_F(UiManagerTest, TheSticksShowAimAndReloadOnlyWithAGunAtStart) {
    // Without a manager or a controller there is nothing to ask about a gun, so the sticks stay
    // shown; only a controller with no gun hides them.
    enum class Setup { NoUiManager, NoEquipController, NoGun, Gun };
    struct Case {
        Setup setup;
        bool shown;
    } cases[] = {{Setup::NoUiManager, true}, {Setup::NoEquipController, true}, {Setup::NoGun, false}, {Setup::Gun, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setup));
        GameObject& player = Create("Player");
        if (c.setup != Setup::NoEquipController && c.setup != Setup::NoUiManager) {
            auto& equip = player.AddComponent<Quarn::Controller::EquipController>();
            // The gun is set before the Step below, as the sticks look at it when they start.
            if (c.setup == Setup::Gun) equip.EquipedGun = &Create("Rifle", &player.transform()).AddComponent<Quarn::Item::Gun>();
        }
        if (c.setup != Setup::NoUiManager) Create("UiManager", &player.transform()).AddComponent<Quarn::Ui::UiManager>();
        GameObject& sticks = Create("InputUi");
        auto& input = sticks.AddComponent<Quarn::Ui::InputUi>();
        input.AimInput = &Create("AimInput", &sticks.transform());
        input.ReloadInput = &Create("ReloadButton", &sticks.transform());
        Step();
        EXPECT_EQ(input.AimInput->activeSelf(), c.shown);
        EXPECT_EQ(input.ReloadInput->activeSelf(), c.shown);
        // Sticks and player are removed and the scene stepped before the next round, so that a
        // manager from one case does not serve the following one. The case without a manager runs
        // first, before this test has created any.
        scene().Destroy(sticks);
        scene().Destroy(player);
        Step();
    }
}

// ---------------------------------------------------------------------------------------------
// Tip trigger and the billboard

class TipTriggerTest : public testing_support::SceneFixture {
protected:
    TipTriggerTest() {
        GameObject& spot = Create("Tip");
        auto& volume = spot.AddComponent<SphereCollider>();
        volume.SetRadius(2);
        volume.SetIsTrigger(true);
        // The sign is a child of the trigger's object: hiding it leaves the collider above active,
        // so later entries are still noticed.
        sign = &Create("Sign", &spot.transform()).AddComponent<Image>();
        tip = &spot.AddComponent<Quarn::Ui::TrigerTip>();
        tip->UiTip = sign;
    }
    GameObject& Mover(const char* name) {
        GameObject& go = Create(name);
        // Starts 10 units out, well beyond the 2.4 at which its 0.4 radius would touch the
        // trigger's radius of 2.
        go.transform().SetPosition({10, 0, 0});
        go.AddComponent<SphereCollider>().SetRadius(0.4f);
        // Kinematic, so gravity and contacts do not move it and it stays where the test puts it.
        go.AddComponent<Rigidbody>().isKinematic = true;
        return go;
    }
    bool Shown() const { return sign->gameObject().activeSelf(); }

    Image* sign;
    Quarn::Ui::TrigerTip* tip;
};

TEST_F(TipTriggerTest, ShowsWhileAnyoneStandsInsideAndHidesWhenTheLastLeaves) {
    GameObject& a = Mover("Player");
    GameObject& b = Mover("Raptor");
    Step(2);
    EXPECT_FALSE(Shown()) << "hidden at the start";
    // The rows build on one another, since movers stay where the previous row left them. The
    // number inside runs 1, 2, 1, 0, 1; the third row fails if any exit simply hides the sign
    // without counting who remains.
    struct Move {
        GameObject* who;
        Vector3 to;
        bool shown;
        const char* what;
    } moves[] = {
        {&a, {0, 0, 0}, true, "the first one walks in"},
        {&b, {1, 0, 0}, true, "a second one walks in"},
        {&a, {10, 0, 0}, true, "the first leaves while the second still stands inside"},
        {&b, {10, 0, 0}, false, "the last one leaves"},
        {&b, {0.5f, 0, 0}, true, "back in"},
    };
    for (const Move& m : moves) {
        m.who->transform().SetPosition(m.to);
        Step(2);
        EXPECT_EQ(Shown(), m.shown) << m.what;
    }
    // The mover is still at x = 0.5, inside the trigger, so no movement ends the overlap. If
    // deactivation were not counted as leaving, the count would stay at 1 and the sign would
    // remain on.
    b.SetActive(false);
    Step(2);
    EXPECT_FALSE(Shown()) << "one that is deactivated inside has left";
    EXPECT_EQ(tip->inside(), 0);
}

class BillboardTest : public testing_support::SceneFixture {};

// World-space UI is drawn on the side its forward axis points away from: the billboard keeps that side to
// the camera, wherever the camera stands, and its right axis goes the camera's way (text is not mirrored).
TEST_F(BillboardTest, KeepsItsFaceToTheMainCameraTheRightWayRound) {
    GameObject& eye = Create("Camera");
    // The billboard is given no camera by the test, so the tag is what marks this one as the main
    // camera.
    eye.SetTag("MainCamera");
    auto& camera = eye.AddComponent<Camera>();
    GameObject& sign = Create("Sign");
    sign.transform().SetPosition({3, 2, 5});
    sign.AddComponent<Quarn::Ui::UiLookAtCamera>();
    // Seen from the sign, the camera stands high up on the -z side, then off to the -x side, then
    // straight out along +z, so the sign has to turn about more than one axis.
    for (Vector3 cameraAt : {Vector3(3, 20, -8), Vector3(-10, 5, 5), Vector3(3, 2, 15)}) {
        eye.transform().SetPosition(cameraAt);
        eye.transform().LookAt(sign.transform().position());
        Step();
        // Points from the camera to the sign. For the last position that is (0, 0, -10),
        // normalized to (0, 0, -1), so the sign's forward must be -z.
        const Vector3 toSign = (sign.transform().position() - cameraAt).Normalized();
        EXPECT_NEAR(Vector3::Dot(sign.transform().forward(), toSign), 1, 1e-4f) << "forward away from the camera";
        // Forward alone leaves the roll open: a sign turned upside down about that axis would pass
        // the check above, yet its right axis would give -1 here.
        EXPECT_GT(Vector3::Dot(sign.transform().right(), camera.transform().right()), 0.99f) << "not mirrored";
    }
}

} // namespace
