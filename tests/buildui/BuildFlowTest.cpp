// Building by touch on the default level: the menu, dragging a card out onto the ground, the refusals
// at release, the confirm panel, and the details, repair, upgrade and take-back of a placed building.
#include "tests/buildui/BuildScreensFixture.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Time.h"
#include "game/Building/BuildingWall.h"
#include "game/Ui/TutorialChat.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/Ui/BuildingDetailsUI.h"
#include "game/Ui/BuildingUiDetail.h"

using namespace engine;
using Quarn::Building::Building;
using buildui_test::BuildScreens;

namespace {

// A free spot on open ground beside where the player starts.
Vector3 Spot(const Vector3& player, float dx = 5, float dz = 2) {
    return {player.x + dx, player.y, player.z + dz};
}

std::string TextOf(GameObject* go) {
    return go ? go->GetComponent<Text>()->text() : std::string("<missing>");
}

TEST_F(BuildScreens, TheBuildButtonOpensTheMenuOverTheSticksAndClosesIt) {
    ASSERT_NE(Quarn::Ui::DetailUI::Instance, nullptr);
    GameObject* sticks = scene().Find("HUD/InputUi");
    ASSERT_NE(sticks, nullptr);
    EXPECT_FALSE(Shown("BuildingUi"));

    Tap("BuildButton");
    EXPECT_TRUE(Shown("BuildingUi"));
    EXPECT_TRUE(Shown("BuildingUi/SelectUi"));
    EXPECT_TRUE(Shown("BuildButton/Focus"));
    EXPECT_FALSE(sticks->activeSelf());
    for (const char* page : {"BaseBuildingUi", "TurretBuildingUi", "WallBuildingUi"})
        EXPECT_FALSE(Shown(std::string("BuildingUi/") + page)) << page;

    // Each tab shows its page of cards from the content, named in Chinese with their level-0 costs.
    Tap("BuildingUi/SelectUi/Turret");
    EXPECT_TRUE(Shown("BuildingUi/TurretBuildingUi"));
    Quarn::Ui::BuildingUiClick& gun = Card(1, "GunTower");
    EXPECT_EQ(TextOf(gun.gameObject().transform().Find("Name") ? &gun.gameObject().transform().Find("Name")->gameObject() : nullptr),
              kind("GunTower").buildingLevels[0].BuildingName);
    EXPECT_EQ(gun.Gold->text(), std::to_string(kind("GunTower").buildingLevels[0].Gold));
    Tap("BuildingUi/SelectUi/Wall");
    EXPECT_FALSE(Shown("BuildingUi/TurretBuildingUi"));
    EXPECT_TRUE(Shown("BuildingUi/WallBuildingUi"));

    Tap("BuildButton");
    EXPECT_FALSE(Shown("BuildingUi"));
    EXPECT_FALSE(Shown("BuildButton/Focus"));
    EXPECT_TRUE(sticks->activeSelf());

    Tap("BuildButton");
    Tap("BuildingUi/Close");
    EXPECT_FALSE(Shown("BuildingUi"));
    EXPECT_TRUE(sticks->activeSelf());

    // The tutorial draws the eye to the button through its animator; pressing the button stops it, and
    // so does the menu's own call.
    auto* tutorial = scene().FindObjectOfType<TutorialChat>(true);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->BuildButtonAnimator.Get(), menu().BuildingButtonAnimator.Get());
    tutorial->OpenTutorial();
    EXPECT_TRUE(menu().BuildingButtonAnimator->GetBool("Open"));
    if (GameObject* dialog = tutorial->tutorialChat.Get()) dialog->SetActive(false);
    Tap("BuildButton");
    EXPECT_TRUE(Shown("BuildingUi"));
    EXPECT_FALSE(menu().BuildingButtonAnimator->GetBool("Open"));
    Tap("BuildButton");
    tutorial->OpenTutorial();
    menu().CloseBuildingButtonAnimator();
    EXPECT_FALSE(menu().BuildingButtonAnimator->GetBool("Open"));
}

TEST_F(BuildScreens, TappingCardsSelectsOneAtATimeAndShowsItsDescription) {
    OpenPage(1);
    Quarn::Ui::BuildingUiClick& gun = Card(1, "GunTower");
    Quarn::Ui::BuildingUiClick& laser = Card(1, "LaserTower");
    Tap(CardAt(gun));
    EXPECT_TRUE(Shown("BuildingUi/Detail"));
    EXPECT_EQ(TextOf(Screen("BuildingUi/Detail/Name")), kind("GunTower").buildingLevels[0].BuildingName);
    EXPECT_EQ(TextOf(Screen("BuildingUi/Detail/Text")), kind("GunTower").buildingLevels[0].BuildingDescribe);
    EXPECT_EQ(gun.FraneImage->sprite(), gun.ActiveFrame);
    // Another card takes the selection; tapping the selected one again deselects it.
    Tap(CardAt(laser));
    EXPECT_EQ(gun.FraneImage->sprite(), gun.unActiveFrame);
    EXPECT_EQ(laser.FraneImage->sprite(), laser.ActiveFrame);
    EXPECT_EQ(TextOf(Screen("BuildingUi/Detail/Name")), kind("LaserTower").buildingLevels[0].BuildingName);
    Tap(CardAt(laser));
    EXPECT_EQ(laser.FraneImage->sprite(), laser.unActiveFrame);
    EXPECT_FALSE(Shown("BuildingUi/Detail"));
    // A description left open goes with the menu, whichever button closes it.
    Tap(CardAt(gun));
    ASSERT_TRUE(Shown("BuildingUi/Detail"));
    Tap("BuildButton");
    EXPECT_FALSE(Shown("BuildingUi/Detail"));
}

TEST_F(BuildScreens, AVerticalSwipeOverTheMenuScrollsTheListAndAFlatOneDoesNot) {
    OpenPage(0);
    Quarn::Ui::BuildingUiClick& card = Card(0, "MedicalStation");
    auto* list = card.gameObject().GetComponentInParent<ScrollRect>();
    ASSERT_NE(list, nullptr);
    ASSERT_FLOAT_EQ(list->verticalNormalizedPosition(), 1);
    PointerEventData e;
    e.position = CardAt(card);
    e.delta = {10, 30};
    card.OnDrag(e);
    EXPECT_NEAR(list->verticalNormalizedPosition(), 1 - 30 * 0.0035f, 1e-4f);
    e.delta = {10, 15};
    card.OnDrag(e);
    EXPECT_NEAR(list->verticalNormalizedPosition(), 1 - 30 * 0.0035f, 1e-4f);
    EXPECT_FALSE(card.ActiveButton);
    // Closing the menu puts every list back at the top.
    Tap("BuildButton");
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1);
}

// The pointer is the first finger: over a card of the open menu it is over the menu's canvas; over the
// ground, or with no finger down, it is over nothing there.
TEST_F(BuildScreens, ThePointerIsOverTheMenuOnlyWhileTheFirstFingerIsOnIt) {
    OpenPage(1);
    Quarn::Ui::BuildingUiClick& card = Card(1, "GunTower");
    const GameObject& canvas = card.GetComponent<RectTransform>()->canvas()->gameObject();
    const Vector2 onCard = CardAt(card);
    const Vector2 ground = OnScreen(Spot(PlayerAt()));
    struct Case {
        const char* what;
        std::vector<Vector2> fingers;
        bool overNothing;
    } cases[] = {
        {"no finger down", {}, true},
        {"first finger on a card", {onCard}, false},
        {"first finger on the ground", {ground}, true},
        {"first finger on the ground, second on a card", {ground, onCard}, true},
        {"first finger on a card, second on the ground", {onCard, ground}, false},
    };
    const Vector2 screen = Input::screenSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input::Reset();
        Input::SetScreenSize(screen);
        for (size_t i = 0; i < c.fingers.size(); ++i) Input::TouchDown(static_cast<int>(i), c.fingers[i]);
        EXPECT_EQ(Quarn::Ui::BuildingUiClick::GetOverUI(canvas), c.overNothing);
    }
    Input::Reset();
    Input::SetScreenSize(screen);
}

TEST_F(BuildScreens, DraggingACardOutPlacesAPreviewThatConfirmsIntoABuilding) {
    SetStocks(1000, 1000, 100);
    const Vector3 spot = Spot(PlayerAt());
    const auto& tower = kind("GunTower");
    const size_t before = manager().buildings.size();
    DropCard(1, "GunTower", spot, true);

    // The preview follows the finger over the ground, tinted, without colliders or a live tower.
    Quarn::Ui::BuildingUiClick& card = Card(1, "GunTower");
    Building* preview = card.ShowMoveBuilding.Get();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->gameObject().activeInHierarchy());
    EXPECT_TRUE(preview->IsPreBuilding);
    EXPECT_FALSE(preview->ActiveTower);
    EXPECT_EQ(preview->gameObject().tag(), "ShowBuilding");
    EXPECT_NEAR(preview->transform().position().x, spot.x, 0.3f);
    EXPECT_NEAR(preview->transform().position().z, spot.z, 0.3f);
    EXPECT_TRUE(card.canBuilding());
    EXPECT_FALSE(hub().ConfirmShown());

    Frame([&] { Input::TouchUp(0, OnScreen(spot)); });
    // Released on a free spot with the resources: the confirm panel shows under the preview, and nothing
    // is paid yet.
    EXPECT_TRUE(hub().ConfirmShown());
    EXPECT_TRUE(Shown("ConfirmBuilding/Confirm"));
    EXPECT_EQ(hub().CurShowBuilding(), preview);
    EXPECT_FLOAT_EQ(stocks().PlayeGold, 1000);
    EXPECT_EQ(manager().buildings.size(), before);
    const Vector2 under = OnScreen(preview->transform().position());
    EXPECT_NEAR(At("ConfirmBuilding").x, under.x, 2);
    EXPECT_LT(At("ConfirmBuilding").y, under.y);

    // Rotate turns it a step about the vertical axis; confirm pays, builds and registers it there.
    Tap("ConfirmBuilding/Rotate");
    EXPECT_NEAR(preview->transform().eulerAngles().y, hub().RotateAmount, 0.01f);
    Tap("ConfirmBuilding/Confirm");
    ASSERT_EQ(manager().buildings.size(), before + 1);
    Building* built = manager().buildings.back().Get();
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(built->IsPreBuilding);
    EXPECT_TRUE(built->ActiveTower);
    EXPECT_NEAR(built->transform().position().x, spot.x, 0.3f);
    EXPECT_NEAR(built->transform().eulerAngles().y, hub().RotateAmount, 0.01f);
    EXPECT_FLOAT_EQ(stocks().PlayeGold, 1000.0f - static_cast<float>(tower.buildingLevels[0].Gold));
    EXPECT_FLOAT_EQ(stocks().PlayeWood, 1000.0f - static_cast<float>(tower.buildingLevels[0].Wood));
    EXPECT_FALSE(preview->gameObject().activeSelf());
    EXPECT_FALSE(hub().ConfirmShown());
}

TEST_F(BuildScreens, CancelHidesThePreviewAndPaysNothing) {
    SetStocks(1000, 1000, 100);
    DropCard(2, "Wall", Spot(PlayerAt()));
    ASSERT_TRUE(hub().ConfirmShown());
    Tap("ConfirmBuilding/Cancel");
    EXPECT_FALSE(hub().ConfirmShown());
    EXPECT_FALSE(Card(2, "Wall").ShowMoveBuilding->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(stocks().PlayeGold, 1000);
    EXPECT_TRUE(manager().buildings.empty());
}

// Confirm asks the building manager to build; when it cannot (here the kind's pool is gone), the build
// fails with its tip, nothing is built or paid and the placement is dropped. A confirmed build sounds both
// its completion and the panel's closing.
TEST_F(BuildScreens, StocksSpentWhileTheConfirmPanelIsOpenBuildNothingForWhatIsLeft) {
    // Released with enough gold, then the gold goes elsewhere before the confirm: no tower for free.
    SetStocks(1000, 1000, 100);
    DropCard(1, "GunTower", Spot(PlayerAt()));
    ASSERT_TRUE(hub().ConfirmShown());
    const int cost = kind("GunTower").buildingLevels[0].Gold;
    ASSERT_GT(cost, 1);
    SetStocks(static_cast<float>(cost - 1), 1000, 100);
    Tap("ConfirmBuilding/Confirm");
    EXPECT_EQ(LastTip(), "建造失败！");
    EXPECT_TRUE(manager().buildings.empty());
    EXPECT_FLOAT_EQ(stocks().PlayeGold, static_cast<float>(cost - 1)) << "nothing paid";
    EXPECT_FALSE(hub().ConfirmShown());
}

TEST_F(BuildScreens, AConfirmTheManagerCannotBuildFailsWithItsTipAndDropsThePlacement) {
    AudioManager& audio = scene().Service<AudioManager>();
    SetStocks(1000, 1000, 100);
    DropCard(1, "GunTower", Spot(PlayerAt()));
    ASSERT_TRUE(hub().ConfirmShown());
    Building* preview = hub().CurShowBuilding();
    auto& tower = kind("GunTower");
    const std::string pool = tower.PoolName;
    tower.PoolName = "NoSuchPool";
    Tap("ConfirmBuilding/Confirm");
    tower.PoolName = pool;
    EXPECT_EQ(LastTip(), "建造失败！");
    EXPECT_TRUE(manager().buildings.empty());
    EXPECT_FLOAT_EQ(stocks().PlayeGold, 1000);
    EXPECT_FALSE(hub().ConfirmShown());
    EXPECT_FALSE(preview->gameObject().activeSelf());
    EXPECT_FALSE(audio.IsPlaying(hub().BuildingCompleteSound));
    EXPECT_TRUE(audio.IsPlaying(hub().CancleSound));

    DropCard(1, "GunTower", Spot(PlayerAt(), -5, 2));
    ASSERT_TRUE(hub().ConfirmShown());
    Tap("ConfirmBuilding/Confirm");
    EXPECT_EQ(manager().buildings.size(), 1u);
    EXPECT_TRUE(audio.IsPlaying(hub().BuildingCompleteSound));
    EXPECT_TRUE(audio.IsPlaying(hub().CancleSound));
}

TEST_F(BuildScreens, ReleaseRefusesInOrderLimitSpotResourcesEachWithItsTip) {
    struct Case {
        const char* what;
        int clamp;
        bool onPlayer;
        float gold;
        const char* tip; // null: refused without a tip
        bool timed = false;
    } cases[] = {
        {"limit reached", 0, false, 1000, "该建筑已达上限!"},
        {"limit reached over an obstacle", 0, true, 1000, "该建筑已达上限!"},
        {"blocked spot", -1, true, 1000, "这里不能放置建筑!"},
        {"blocked spot and no gold", -1, true, 0, "这里不能放置建筑!"},
        {"no gold", -1, false, 0, "金币不足，无法建造！"},
        {"timed construction over a free spot", -1, false, 1000, nullptr, true},
    };
    auto& tower = kind("GunTower");
    const int clamp = tower.ClampNumber;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tower.ClampNumber = c.clamp;
        manager().buildingType = c.timed ? Quarn::Manager::BuildingType::TakeTime : Quarn::Manager::BuildingType::Instant;
        SetStocks(c.gold, 1000, 100);
        const int tips = TipCount();
        const Vector3 where = c.onPlayer ? PlayerAt() : Spot(PlayerAt());
        DropCard(1, "GunTower", where);
        EXPECT_EQ(TipCount(), tips + (c.tip ? 1 : 0));
        if (c.tip) {
            EXPECT_EQ(LastTip(), c.tip);
        }
        EXPECT_FALSE(Card(1, "GunTower").ShowMoveBuilding->gameObject().activeSelf());
        EXPECT_FALSE(hub().ConfirmShown());
        EXPECT_FLOAT_EQ(stocks().PlayeGold, c.gold);
    }
    tower.ClampNumber = clamp;
    manager().buildingType = Quarn::Manager::BuildingType::Instant;
    EXPECT_TRUE(manager().buildings.empty());
}

// A finger whose ray finds no ground moves nothing and changes no verdict: a release keeps the card's last
// verdict, blocked when it never found the ground.
TEST_F(BuildScreens, AReleaseWhoseRayMissedTheGroundKeepsTheLastVerdict) {
    SetStocks(1000, 1000, 100);
    LayerMask& ground = manager().GroundLayerMask;
    const LayerMask real = ground;
    const Vector3 spot = Spot(PlayerAt());

    // No ground under the finger all the way: refused as a blocked spot, nothing paid.
    ground = LayerMask::None();
    DropCard(1, "GunTower", spot);
    EXPECT_EQ(LastTip(), "这里不能放置建筑!");
    EXPECT_FALSE(hub().ConfirmShown());
    EXPECT_FLOAT_EQ(stocks().PlayeGold, 1000);

    // Over free ground first, then the ground is lost while the finger moves onto the player: the preview
    // stays where it was with its tint, and the release goes to the confirm panel.
    ground = real;
    DropCard(1, "GunTower", spot, true);
    Building* preview = Card(1, "GunTower").ShowMoveBuilding.Get();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(Card(1, "GunTower").canBuilding());
    const Vector3 held = preview->transform().position();
    const Color tint = manager().ShowBuildingMaterial->GetColor("_fColor");
    ground = LayerMask::None();
    const Vector2 from = OnScreen(spot), to = OnScreen(PlayerAt());
    for (int i = 1; i <= 8; ++i)
        Frame([&] { Input::TouchMove(0, from + (to - from) * (static_cast<float>(i) / 8)); });
    EXPECT_LT(Vector3::Distance(preview->transform().position(), held), 1e-4f);
    EXPECT_EQ(manager().ShowBuildingMaterial->GetColor("_fColor"), tint);
    Frame([&] { Input::TouchUp(0, to); });
    ground = real;
    EXPECT_TRUE(hub().ConfirmShown());
    EXPECT_EQ(hub().CurShowBuilding(), preview);
}

TEST_F(BuildScreens, ASecondFingerDuringADragStartsNoSecondPreview) {
    SetStocks(1000, 1000, 100);
    OpenPage(1);
    Quarn::Ui::BuildingUiClick& gun = Card(1, "GunTower");
    Quarn::Ui::BuildingUiClick& cannon = Card(1, "CannonTower");
    const Vector2 spot = OnScreen(Spot(PlayerAt()));
    Drag(CardAt(gun), spot, 12, true, 0);
    ASSERT_NE(gun.ShowMoveBuilding.Get(), nullptr);
    // The second finger drags another card out and around while the first holds its preview.
    Drag(CardAt(cannon), OnScreen(Spot(PlayerAt(), -4, 3)), 12, true, 1);
    EXPECT_EQ(cannon.ShowMoveBuilding.Get(), nullptr);
    EXPECT_FALSE(cannon.ActiveButton);
    Frame([&] { Input::TouchUp(1, OnScreen(Spot(PlayerAt(), -4, 3))); });
    // The first finger's preview stayed where it was.
    EXPECT_NEAR(gun.ShowMoveBuilding->transform().position().x, Spot(PlayerAt()).x, 0.3f);
    Frame([&] { Input::TouchUp(0, spot); });
    EXPECT_TRUE(hub().ConfirmShown());
    EXPECT_EQ(hub().CurShowBuilding(), gun.ShowMoveBuilding.Get());
}

TEST_F(BuildScreens, DraggingThePendingPreviewOntoAnObstacleHidesTheConfirmButton) {
    SetStocks(1000, 1000, 100);
    const Vector3 spot = Spot(PlayerAt());
    const Vector3 taken = Spot(PlayerAt(), 5, -3);
    ASSERT_TRUE(manager().Building(taken, kind("Wall"), 0, {}));
    DropCard(1, "GunTower", spot);
    ASSERT_TRUE(hub().ConfirmShown());
    Building* preview = hub().CurShowBuilding();
    // The preview takes the finger itself now; onto the wall the spot is blocked.
    Drag(OnScreen(preview->transform().position() + Vector3{0, 1, 0}), OnScreen(taken), 12, true);
    EXPECT_FALSE(Shown("ConfirmBuilding/Confirm"));
    EXPECT_NEAR(preview->transform().position().z, taken.z, 0.5f);
    Frame([&] { Input::TouchUp(0, OnScreen(taken)); });
    Drag(OnScreen(preview->transform().position() + Vector3{0, 1, 0}), OnScreen(spot), 12, false);
    EXPECT_TRUE(Shown("ConfirmBuilding/Confirm"));
    EXPECT_NEAR(preview->transform().position().z, spot.z, 0.5f);
    EXPECT_TRUE(hub().ConfirmShown());

    // Where the finger finds no ground the preview stays put and the button keeps the last verdict: a
    // preview left over the wall cannot be confirmed by dragging on off the ground.
    LayerMask& ground = manager().GroundLayerMask;
    const LayerMask real = ground;
    for (const Vector3 to : {taken, spot}) {
        SCOPED_TRACE(to == taken ? "left blocked" : "left free");
        Drag(OnScreen(preview->transform().position() + Vector3{0, 1, 0}), OnScreen(to), 12, true);
        const bool free = Shown("ConfirmBuilding/Confirm");
        ASSERT_EQ(free, to == spot);
        const Vector3 held = preview->transform().position();
        ground = LayerMask::None();
        const Vector2 from = OnScreen(to), away = OnScreen(to + Vector3{3, 0, 3});
        for (int i = 1; i <= 6; ++i)
            Frame([&] { Input::TouchMove(0, from + (away - from) * (static_cast<float>(i) / 6)); });
        EXPECT_EQ(Shown("ConfirmBuilding/Confirm"), free);
        EXPECT_LT(Vector3::Distance(preview->transform().position(), held), 1e-4f);
        Frame([&] { Input::TouchUp(0, away); });
        ground = real;
    }
}

TEST_F(BuildScreens, AWallDraggedBesideAnotherSnapsEndToEnd) {
    SetStocks(1000, 1000, 100);
    const Vector3 first = Spot(PlayerAt(), -5, 3);
    ASSERT_TRUE(manager().Building(first, kind("Wall"), 0, {}));
    auto* placed = dynamic_cast<Quarn::Building::BuildingWall*>(manager().buildings.back().Get());
    ASSERT_NE(placed, nullptr);
    // Dropped a little off the first wall's right end, the new piece joins it there.
    const Vector3 right = placed->RightPointer->transform().position();
    DropCard(2, "Wall", right + Vector3{1.2f, 0, 0.6f});
    ASSERT_TRUE(hub().ConfirmShown());
    auto* preview = dynamic_cast<Quarn::Building::BuildingWall*>(Card(2, "Wall").ShowMoveBuilding.Get());
    ASSERT_NE(preview, nullptr);
    const Vector3 ends[] = {preview->LeftPointer->transform().position(), preview->RightPointer->transform().position()};
    const float joined = std::min(Vector3::Distance(ends[0], right), Vector3::Distance(ends[1], right));
    EXPECT_LT(joined, 0.05f);
    Tap("ConfirmBuilding/Confirm");
    EXPECT_EQ(manager().buildings.size(), 2u);
}

} // namespace
