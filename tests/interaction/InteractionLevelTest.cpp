// The default level's crates, doors and panels, played with scripted touches on a 1280 × 720 screen.
#include "engine/anim/Animator.h"
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/input/Input.h"
#include "engine/render/CameraImpulse.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/CanInteractive/Door.h"
#include "game/CanInteractive/Loot.h"
#include "game/CanInteractive/LootBox.h"
#include "game/CanInteractive/QInteractiveTriger.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Controller/TopDownController.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/FoodDB.h"
#include "game/Item/Gun.h"
#include "game/Item/GunDB.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Item/MeleeWeapon.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/GameManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/BoxUi.h"
#include "game/Ui/Details.h"
#include "game/Ui/DetailsUIManager.h"
#include "game/Ui/EquipmentSlot.h"
#include "game/Ui/EquipmentUi.h"
#include "game/Ui/FoodStatisticUI.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/InventoryUi.h"
#include "game/Ui/ItemDetails.h"
#include "game/Ui/ProgressDetector.h"
#include "game/Ui/QuickEquipmentBar.h"
#include "game/Ui/SlotUi.h"
#include "game/Ui/StatsUI.h"
#include "game/Ui/TDAutoShooterUi.h"
#include "game/Ui/ToolTipsUI.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

#include <functional>

using namespace engine;
using Quarn::CanInteractive::Box;
using Quarn::CanInteractive::Door;
using Quarn::CanInteractive::Loot;
using Quarn::CanInteractive::LootBox;
using Quarn::Item::ItemEntityPtr;

namespace {

// Plays the whole default level: the constructor builds it, lands the player and keeps pointers to
// the player's components and the panels; the helpers feed touches frame by frame and look up
// slots by the name a player would see.
class InteractionLevel : public testing_support::SceneFixture {
protected:
    InteractionLevel() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        // Input state is shared between tests, so it is cleared before the level is built and
        // again in the destructor; a finger left down by one test would otherwise be held in the
        // next.
        Input::Reset();
        {
            Scene::BuildScope scope(scene());
            Quarn::Level::BuildLevelFile(scene());
        }
        // Emptied before the first frame runs, so no scheduled wave disturbs the tests.
        scene().FindObjectOfType<Quarn::Spawn::WaveDirector>()->schedule.clear();
        testing_support::JumpAndLand(scene(), [this] { Step(); });
        Step(2);
        player = Quarn::Manager::GameManager::Instance->Player.Get();
        controller = player->GetComponent<Quarn::Controller::TopDownController>();
        backpack = player->GetComponent<Quarn::Inventory::QInventory>();
        equip = player->GetComponent<Quarn::Controller::EquipController>();
        vitals = player->GetComponent<Quarn::Controller::QCharacterController>();
        screen = controller->interactivrUI.Get();
        // Null when the service uses another backend; Played then gives 0, so the checks on played
        // sounds fail instead of crashing.
        audio = dynamic_cast<NullAudioBackend*>(&scene().Service<AudioManager>().backend());
        cratePanel = screen->boxUi.Get();
        backpackPanel = scene().FindObjectOfType<Quarn::Ui::InventoryUi>(true);
        equipmentPanel = scene().FindObjectOfType<Quarn::Ui::EquipmentUi>(true);
    }
    ~InteractionLevel() override { Input::Reset(); }

    // BeginFrame comes first so that the touches fed in belong to the new frame, and Step comes
    // last so that the scene sees them. Without a feed, a finger already down stays down;
    // HoldThroughACheck relies on this.
    void Frame(const std::function<void()>& feed = [] {}) {
        Input::BeginFrame();
        feed();
        Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    Vector2 ScreenOf(GameObject& go) { return go.GetComponent<RectTransform>()->position(); }
    // The middle of a UI element on screen.
    Vector2 CentreOf(GameObject& go) {
        // Corners 0 and 2 lie diagonally opposite, so their average is the middle wherever the
        // pivot is.
        auto* rect = go.GetComponent<RectTransform>();
        const auto corners = rect->GetWorldCorners();
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
    // Press and release go in separate frames, so the UI sees a press before it sees the release.
    // Taps, drags and holds use fingers 3, 4 and 5, which keeps their touches apart.
    void Tap(GameObject& go, int finger = 3) {
        const Vector2 at = CentreOf(go);
        Frame([&] { Input::TouchDown(finger, at); });
        Frame([&] { Input::TouchUp(finger, at); });
    }
    // Drags one UI element onto another with a finger, in small steps.
    void Drag(GameObject& from, GameObject& to, int finger = 4) {
        // Both ends are read before the finger goes down, so a layout change during the drag does
        // not move the target. The tenth step has factor 1 and lands on the end. Dragging an
        // element onto itself gives a finger that stays in place.
        Vector2 at = CentreOf(from);
        const Vector2 end = CentreOf(to);
        Frame([&] { Input::TouchDown(finger, at); });
        for (int i = 1; i <= 10; ++i) {
            const Vector2 p = at + (end - at) * (static_cast<float>(i) / 10);
            Frame([&] { Input::TouchMove(finger, p); });
        }
        Frame([&] { Input::TouchUp(finger, end); });
        Frames(1);
    }
    // An object by its path of names, shown or hidden.
    GameObject* Any(const std::string& path) {
        // Splits a path such as Player/InteractionUi/Buttons into the root Player, found through
        // the scene, and the rest, found through the root's transform. A path without a slash is
        // the root alone; a missing part gives null.
        const size_t slash = path.find('/');
        GameObject* root = scene().Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        Transform* t = root->transform().Find(path.substr(slash + 1));
        return t ? &t->gameObject() : nullptr;
    }
    GameObject& Ui(const std::string& path) {
        GameObject* go = Any(path);
        EXPECT_NE(go, nullptr) << path;
        return *go;
    }
    size_t Played(const char* group) const { return audio ? audio->PlaysOf(group).size() : 0; }
    // Puts the player next to an interactable, on its open side, and lets the trigger see it.
    void StandAt(const Component& target, Vector3 offset) {
        player->transform().SetPosition(target.transform().position() + offset);
        Frames(3);
    }
    // Tells the authored crate by its switched-off generation, so its contents do not depend on
    // random draws. After a recorded failure another crate is returned, because the function has
    // to return a reference.
    LootBox& ArmouryCrate() {
        for (LootBox* crate : scene().FindObjectsOfType<LootBox>())
            if (!crate->OpenGenerateLoot) return *crate;
        ADD_FAILURE() << "no authored loot crate";
        return *scene().FindObjectsOfType<LootBox>().front();
    }
    // The crate in the farmhouse, with the player inside the house in front of it.
    LootBox& AtArmouryCrate() {
        LootBox& crate = ArmouryCrate();
        // The house is the crate's parent, so the direction from the crate to the parent's
        // position points into the room; one unit along it is in front of the crate.
        const Vector3 towardMiddle = (crate.transform().parent()->position() - crate.transform().position()).Normalized();
        StandAt(crate, towardMiddle * 1.0f);
        return crate;
    }
    // Matches the display name, not the catalogue id, and returns the first slot that has it, or
    // -1. Empty slots hold an entity whose itemDB is null, hence the check before the name is
    // read.
    int SlotOf(const std::string& name) const {
        for (size_t i = 0; i < backpack->itemEntities.size(); ++i)
            if (const auto& e = backpack->itemEntities[i]; e->itemDB && e->itemDB->ItemName == name)
                return static_cast<int>(i);
        return -1;
    }
    // The index must be a real slot: SlotOf's -1 would become a huge position in the cast, so the
    // item has to be in the backpack.
    GameObject& BackpackSlot(int index) { return backpackPanel->CurSlots[static_cast<size_t>(index)]->gameObject(); }
    GameObject& CrateSlot(int index) { return cratePanel->CurSlots[static_cast<size_t>(index)]->gameObject(); }
    Quarn::Ui::ProgressDetector& Detector() { return *screen->progressDetector.Get(); }
    float Bar() { return screen->ProgressBarSlider->value(); }
    // Holds the hold button until a skill check shows, then lets go when `release` says so.
    void HoldThroughACheck(const std::function<bool(float sweep)>& release) {
        GameObject& hold = Ui("Player/InteractionUi/ProgressBar/HoldButton");
        const Vector2 at = CentreOf(hold);
        Frame([&] { Input::TouchDown(5, at); });
        // A decided check still counts as Detectoring while it fades, so Checked is tested as well
        // to wait for one that can still be won. The limit of 600 frames turns a check that does
        // not come into a failure instead of an endless loop.
        for (int i = 0; i < 600 && !(Detector().Detectoring && !Detector().Checked); ++i)
            Frame();
        ASSERT_TRUE(Detector().Detectoring) << "no skill check came while holding";
        // The callback is asked before each frame with the degrees swept so far, 0 at the start,
        // so a value it stores there, such as the bar, is from just before the finger goes up.
        for (int i = 0; i < 600 && !release(90 - Detector().CurAngleOf()); ++i)
            Frame();
        Frame([&] { Input::TouchUp(5, at); });
    }
    // Runs with no finger down, so the search advances at its own pace. IsInteracting also turns
    // false on a cancel, so a caller has to check Complete to know the search finished.
    void SearchToTheEnd() {
        for (int i = 0; i < 1200 && screen->IsInteracting(); ++i)
            Frame();
    }

    GameObject* player = nullptr;
    Quarn::Controller::TopDownController* controller = nullptr;
    Quarn::Inventory::QInventory* backpack = nullptr;
    Quarn::Controller::EquipController* equip = nullptr;
    Quarn::Controller::QCharacterController* vitals = nullptr;
    Quarn::Ui::InteractivrUI* screen = nullptr;
    Quarn::Ui::BoxUi* cratePanel = nullptr;
    Quarn::Ui::InventoryUi* backpackPanel = nullptr;
    Quarn::Ui::EquipmentUi* equipmentPanel = nullptr;
    NullAudioBackend* audio = nullptr;
};

// Crates placed in a house are children of it and crates outdoors have no parent; the counts rest
// on that, adding a bool as 0 or 1. More than half must be indoors and three or more outside.
TEST_F(InteractionLevel, TheLevelHasHousesOfStoreysWithDoorsAndCratesMostlyIndoors) {
    const auto doors = scene().FindObjectsOfType<Door>();
    const auto crates = scene().FindObjectsOfType<Box>();
    EXPECT_GE(doors.size(), 4u);
    int indoors = 0, generating = 0;
    for (const Box* crate : crates) {
        indoors += crate->transform().parent() != nullptr;
        generating += dynamic_cast<const LootBox*>(crate) != nullptr;
        EXPECT_TRUE(crate->Triger) << crate->InterativeObjName;
    }
    EXPECT_GT(indoors, static_cast<int>(crates.size()) / 2);
    EXPECT_GE(static_cast<int>(crates.size()) - indoors, 3);
    EXPECT_GE(generating, 6);
    // Loot crates filled themselves when the level loaded.
    int filled = 0;
    for (const Box* crate : crates)
        filled += crate->HaveSpaceNumber() < crate->HaveAllNumber();
    EXPECT_GE(filled, static_cast<int>(crates.size()) / 2);
    // Every house material carries the see-through cut, set above the roof.
    for (const Door* door : doors) {
        // The door hangs under its house, so its parent gives the house's renderers. Crates inside
        // are children as well, and renderers below a Box are left out because the rule is for the
        // house alone.
        GameObject* house = door->gameObject().parentObject();
        ASSERT_NE(house, nullptr);
        for (const MeshRenderer* r : house->GetComponentsInChildren<MeshRenderer>())
            if (!r->gameObject().GetComponentInParent<Box>()) {
                EXPECT_FLOAT_EQ(r->material()->GetFloat("_Height"), 20) << r->gameObject().name();
            }
    }
    // Every button a finger needs is in the UI tree under a name the bot can find.
    for (const char* path : {"Player/InteractionUi/Buttons/SearchButton", "Player/InteractionUi/Buttons/DoorButton",
                             "Player/InteractionUi/Buttons/OpenButton", "Player/InteractionUi/Buttons/PickupButton",
                             "Player/InteractionUi/ProgressBar/HoldButton", "GameHud/BackpackButton"})
        EXPECT_NE(Any(path), nullptr) << path;
    EXPECT_FALSE(Ui("Player/InteractionUi/Buttons/SearchButton").activeSelf());
    EXPECT_FALSE(cratePanel->IsShown());
}

TEST_F(InteractionLevel, ASearchWithAWonSkillCheckOpensTheCratesPanel) {
    LootBox& crate = AtArmouryCrate();
    EXPECT_EQ(controller->CurrentInteractiveObj.Get(), &crate);
    GameObject& search = Ui("Player/InteractionUi/Buttons/SearchButton");
    ASSERT_TRUE(search.activeSelf());
    Tap(search);
    ASSERT_TRUE(screen->IsInteracting());
    EXPECT_FALSE(search.activeSelf());
    EXPECT_EQ(screen->InteractiveTipText->text(), "军械箱");
    EXPECT_EQ(player->GetComponent<Animator>()->GetInteger("InteractiveState"), 1);
    EXPECT_GT(Played("InteractSearch"), 0u);

    float before = 0;
    HoldThroughACheck([&](float sweep) {
        before = Bar();
        // The middle of the zone in degrees: (min + max) / 2 × 180 is (min + max) × 90. A zone
        // from 0.5 to 0.625 gives 101.25, between its bounds at 90 and 112.5.
        return sweep >= (Detector().ZoneMin() + Detector().ZoneMax()) * 90;
    });
    EXPECT_TRUE(Detector().Checked);
    EXPECT_GT(Bar(), before + 0.09f);
    EXPECT_EQ(Played("SkillCheckSuccess"), 1u);
    EXPECT_TRUE(Detector().SuccessText->gameObject().activeSelf());

    SearchToTheEnd();
    EXPECT_TRUE(crate.Complete);
    ASSERT_TRUE(cratePanel->IsShown());
    EXPECT_EQ(cratePanel->ContainerkName->text(), "军械箱");
    EXPECT_TRUE(backpackPanel->IsShown()) << "the backpack opens beside the crate";
    EXPECT_EQ(player->GetComponent<Animator>()->GetInteger("InteractiveState"), 0);
    EXPECT_FALSE(scene().Service<AudioManager>().IsPlaying("InteractSearch"));
    // Searched once: the next press opens it at once.
    cratePanel->close();
    // Complete stays set after the panel is closed, so Interactive goes straight to the panel and
    // starts no search.
    controller->Interactive();
    EXPECT_TRUE(cratePanel->IsShown());
    EXPECT_FALSE(screen->IsInteracting());
}

// A release before the zone loses a tenth of the bar but leaves the search running, and the crate
// adds its own sound to the detector's.
TEST_F(InteractionLevel, ALostSkillCheckSetsTheBarBackWithItsSoundsAndAShake) {
    AtArmouryCrate();
    Tap(Ui("Player/InteractionUi/Buttons/SearchButton"));
    float before = 0;
    HoldThroughACheck([&](float sweep) {
        before = Bar();
        // Lets go after the needle has started but more than 5 degrees short of the zone; the
        // margin matters because the needle may move on during the frame of the release. A zone
        // that starts at 0.5 gives a window from 2 to 85 degrees.
        return sweep > 2 && sweep < Detector().ZoneMin() * 180 - 5;
    });
    // The search itself can go on during the frame of the release and make up a little of the lost
    // tenth, hence 0.09.
    EXPECT_LT(Bar(), before - 0.09f);
    EXPECT_EQ(Played("SkillCheckFail"), 1u);
    EXPECT_EQ(Played("CrateCreak"), 1u) << "the crate's own failure sound";
    EXPECT_TRUE(Detector().FailText->gameObject().activeSelf());
    Frames(2);
    EXPECT_GT(scene().Service<CameraImpulses>().Displacement().Magnitude(), 0.0f);
    EXPECT_TRUE(screen->IsInteracting()) << "a lost check never cancels the search";
}

// The player is moved from one unit in front of the crate to three times the distance of the
// house's middle, beyond the trigger. The cancel must hide the bar, stop the sound and leave
// Complete false, or the crate would open without a search next time.
TEST_F(InteractionLevel, LeavingTheTriggerCancelsTheSearch) {
    LootBox& crate = AtArmouryCrate();
    Tap(Ui("Player/InteractionUi/Buttons/SearchButton"));
    Frames(30);
    ASSERT_TRUE(screen->IsInteracting());
    player->transform().SetPosition(crate.transform().position() + Vector3{0, 0, 0} +
                                    (crate.transform().parent()->position() - crate.transform().position()) * 3);
    Frames(3);
    EXPECT_FALSE(screen->IsInteracting());
    EXPECT_FALSE(screen->ProgressBarSlider->gameObject().activeSelf());
    EXPECT_EQ(controller->CurrentInteractiveObj.Get(), nullptr);
    EXPECT_FALSE(scene().Service<AudioManager>().IsPlaying("InteractSearch"));
    EXPECT_FALSE(crate.Complete);
}

// Follows items from the crate to the backpack, the equipment, the ground and back, then uses one.
// Slots keep their positions when an item leaves, which is why crate slot 1 still holds the vest
// after slot 0 is emptied, and the index kept for the vest stays valid after the rifle is dragged
// off.
TEST_F(InteractionLevel, TakingGearFromTheCrateEquippingByDragDroppingAndPickingUpAndHealing) {
    LootBox& crate = AtArmouryCrate();
    // Marks the crate as searched, so Interactive opens the panel without the search and its skill
    // check.
    crate.Complete = true;
    controller->Interactive();
    ASSERT_TRUE(cratePanel->IsShown());
    Frames(1);

    // Tap the rifle in the crate, then the popup's pickup button.
    Tap(CrateSlot(0));
    Quarn::Ui::Details& cratePopup = *cratePanel->detailsUIManager->TemplateDetails.Get();
    ASSERT_TRUE(cratePopup.gameObject().activeSelf());
    EXPECT_EQ(cratePopup.ItemType->text(), "武器-突击步枪");
    ASSERT_TRUE(cratePopup.PickupBtn->activeSelf());
    Tap(*cratePopup.PickupBtn.Get());
    EXPECT_GE(SlotOf("AK-47 突击步枪"), 0);
    EXPECT_FALSE(cratePanel->CurSlots[0]->_slotUi->HasItem());
    EXPECT_FALSE(cratePopup.gameObject().activeSelf());
    // And the vest.
    Tap(CrateSlot(1));
    Tap(*cratePopup.PickupBtn.Get());
    const int vest = SlotOf("防弹背心");
    ASSERT_GE(vest, 0);

    // Drag the rifle onto the gun slot: it is held, and the pistol goes back into the backpack.
    const int rifle = SlotOf("AK-47 突击步枪");
    Drag(BackpackSlot(rifle), equipmentPanel->LongWeapon->gameObject());
    ASSERT_NE(equip->EquipedGun.Get(), nullptr);
    EXPECT_EQ(equip->EquipedGun->weaponDB->ItemName, "AK-47 突击步枪");
    EXPECT_GE(SlotOf("P92 手枪"), 0);
    EXPECT_TRUE(equipmentPanel->LongWeapon->_slotUi->HasItem());
    // The vest dragged onto the head slot changes nothing; onto the body slot it is worn.
    Drag(BackpackSlot(vest), equipmentPanel->HeadArmor->gameObject());
    EXPECT_FALSE(equip->HeadArmor->itemDB);
    EXPECT_EQ(SlotOf("防弹背心"), vest);
    Drag(BackpackSlot(vest), equipmentPanel->BodyArmor->gameObject());
    ASSERT_TRUE(equip->BodyArmor->itemDB);
    EXPECT_EQ(equip->BodyArmor->itemDB->ItemName, "防弹背心");
    EXPECT_EQ(SlotOf("防弹背心"), -1);
    // The quick bar shows the new gun.
    auto* bar = scene().FindObjectOfType<Quarn::Ui::QuickEquipmentBar>();
    EXPECT_EQ(bar->LongRangeImage->sprite(), SpriteRegistry::Find("icon/ak47"));

    // Drop the old pistol, then pick it up again with the pickup button.
    cratePanel->close();
    backpackPanel->OpenInventoryUi();
    Frames(1);
    const int pistol = SlotOf("P92 手枪");
    Tap(BackpackSlot(pistol));
    Quarn::Ui::Details& popup = *backpackPanel->detailsUIManager->TemplateDetails.Get();
    ASSERT_TRUE(popup.DropBtn->activeSelf());
    Tap(*popup.DropBtn.Get());
    EXPECT_EQ(SlotOf("P92 手枪"), -1);
    EXPECT_EQ(Played("ItemDrop"), 1u);
    // The dropped item lies in the scene as a Loot; the frames let its trigger find the player and
    // show the pickup button.
    Frames(3);
    auto dropped = scene().FindObjectsOfType<Loot>();
    ASSERT_EQ(dropped.size(), 1u);
    GameObject& pickup = Ui("Player/InteractionUi/Buttons/PickupButton");
    EXPECT_TRUE(pickup.activeSelf());
    backpackPanel->CloseInventoryUi();
    Frames(1);
    Tap(pickup);
    EXPECT_GE(SlotOf("P92 手枪"), 0);
    EXPECT_FALSE(pickup.activeSelf());
    Frames(1);
    EXPECT_TRUE(scene().FindObjectsOfType<Loot>().empty());

    // Hurt, then heal with the medkit from the crate.
    backpack->Add(Quarn::Item::NewItemEntity(Quarn::Item::ItemCatalogue::Shared().Find("medkit"), 1));
    vitals->CurHealth = 30;
    backpackPanel->OpenInventoryUi();
    Frames(1);
    Tap(BackpackSlot(SlotOf("急救包")));
    ASSERT_TRUE(popup.UseBtn->activeSelf());
    Tap(*popup.UseBtn.Get());
    EXPECT_GT(vitals->CurHealth, 30);
    // The medkit was made from the catalogue with an amount of 1, so using it once removes it from
    // the backpack.
    EXPECT_EQ(SlotOf("急救包"), -1);
    Frames(5);
    auto* bars = scene().Find("GameHud")->GetComponent<Quarn::Ui::StatsUI>();
    EXPECT_NEAR(bars->HealthBar->value(), vitals->CurHealth / vitals->MaxHealth, 1e-4f);
}

// The button works both ways, so the second tap needs the player still within the door's trigger.
// The leaf swings to 95 degrees and returns to 0; six units away the button is gone.
TEST_F(InteractionLevel, ADoorTurnsOpenAndShutWithItsButtonAndSound) {
    Door& door = *scene().FindObjectsOfType<Door>().front();
    StandAt(door, door.transform().forward() * 1.0f);
    GameObject& button = Ui("Player/InteractionUi/Buttons/DoorButton");
    ASSERT_TRUE(button.activeSelf());
    Tap(button);
    EXPECT_TRUE(door.Open);
    EXPECT_NEAR(door.DoorObj->transform().localEulerAngles().y, 95, 0.1f);
    EXPECT_EQ(Played("DoorTurn"), 1u);
    Tap(button);
    EXPECT_FALSE(door.Open);
    EXPECT_NEAR(door.DoorObj->transform().localEulerAngles().y, 0, 0.1f);
    player->transform().SetPosition(door.transform().position() + door.transform().forward() * 6.0f);
    Frames(3);
    EXPECT_FALSE(button.activeSelf());
}

// Empty slots alone are filled, so the starting gear stays. The crate's first item is a rifle,
// which has no stack in the backpack to join, so with no free slot it must stay in the crate.
TEST_F(InteractionLevel, AFullBackpackRefusesTheCratesItemWithATip) {
    LootBox& crate = ArmouryCrate();
    for (auto& slot : backpack->itemEntities)
        if (!slot->itemDB) slot = Quarn::Item::NewItemEntity(Quarn::Item::ItemCatalogue::Shared().Find("crowbar"), 1);
    StandAt(crate, (crate.transform().parent()->position() - crate.transform().position()).Normalized());
    crate.Complete = true;
    controller->Interactive();
    Frames(1);
    Tap(CrateSlot(0));
    Tap(*cratePanel->detailsUIManager->TemplateDetails->PickupBtn.Get());
    EXPECT_EQ(Quarn::Ui::ToolTipsUI::Instance->LastInfo, "背包已满！");
    EXPECT_TRUE(crate.itemEntities[0]->itemDB);
}

// The crate is switched off, not destroyed, so its panel cannot rely on the object being gone. The
// backpack that opened with it has to close too.
TEST_F(InteractionLevel, ACrateDeactivatedWhileItsPanelIsOpenClosesThePanel) {
    LootBox& crate = AtArmouryCrate();
    crate.Complete = true;
    controller->Interactive();
    ASSERT_TRUE(cratePanel->IsShown());
    crate.gameObject().SetActive(false);
    Frames(2);
    EXPECT_FALSE(cratePanel->IsShown());
    EXPECT_FALSE(backpackPanel->IsShown());
}

// The pistol starts in the gun slot, so the backpack count is 0 and must remain so: a drag onto
// its own slot or onto the melee slot must neither take the gun off nor leave a copy behind.
TEST_F(InteractionLevel, GearDraggedBetweenEquipmentSlotsStaysWornAndDraggedOntoABackpackSlotGoesThere) {
    backpackPanel->OpenInventoryUi();
    Frames(1);
    int guns = 0;
    const auto count = [&] {
        guns = 0;
        for (const auto& e : backpack->itemEntities)
            guns += e->itemDB && e->itemDB->ItemName == "P92 手枪";
    };
    Drag(equipmentPanel->LongWeapon->gameObject(), equipmentPanel->LongWeapon->gameObject());
    Drag(equipmentPanel->LongWeapon->gameObject(), equipmentPanel->MeleeWeapon->gameObject());
    count();
    EXPECT_EQ(guns, 0);
    ASSERT_NE(equip->EquipedGun.Get(), nullptr);
    EXPECT_EQ(equip->EquipedGun->weaponDB->ItemName, "P92 手枪");
    // Dragged onto a backpack slot it is taken off into that slot.
    const int free = 10;
    // SlotOf gives the first slot with the pistol, so a result of 10 also shows that none is in an
    // earlier slot. Slot 10 has to be empty beforehand; the crowbar goes to 11 because 10 is taken
    // by then.
    Drag(equipmentPanel->LongWeapon->gameObject(), BackpackSlot(free));
    EXPECT_EQ(equip->EquipedGun.Get(), nullptr);
    EXPECT_EQ(SlotOf("P92 手枪"), free);
    // The quick bar no longer shows the gun nor its rounds.
    auto* bar = scene().FindObjectOfType<Quarn::Ui::QuickEquipmentBar>();
    EXPECT_FALSE(bar->LongRangeImage->gameObject().activeSelf());
    EXPECT_FALSE(bar->LongRangeDurable->gameObject().activeSelf());
    EXPECT_FALSE(bar->BulletAmountText->gameObject().activeSelf());
    EXPECT_FALSE(bar->BulletAmountImage->gameObject().activeSelf());

    // A melee weapon likewise: on the bar while held, off it once taken off.
    backpack->Add(Quarn::Item::NewItemEntity(Quarn::Item::ItemCatalogue::Shared().Find("crowbar"), 1));
    Frames(1);
    Drag(BackpackSlot(SlotOf("撬棍")), equipmentPanel->MeleeWeapon->gameObject());
    ASSERT_NE(equip->EquipedMeleeWeapon.Get(), nullptr);
    EXPECT_TRUE(bar->MeleeImage->gameObject().activeSelf());
    EXPECT_EQ(bar->MeleeImage->sprite(), SpriteRegistry::Find("icon/crowbar"));
    Drag(equipmentPanel->MeleeWeapon->gameObject(), BackpackSlot(free + 1));
    EXPECT_EQ(equip->EquipedMeleeWeapon.Get(), nullptr);
    EXPECT_EQ(SlotOf("撬棍"), free + 1);
    EXPECT_FALSE(bar->MeleeImage->gameObject().activeSelf());
    EXPECT_FALSE(bar->MeleeDurable->gameObject().activeSelf());
}

// The quick bar takes no dropped items, so the release counts as outside the slots. Comparing the
// pointers shows that the very same entity is back, not a new one with equal contents.
TEST_F(InteractionLevel, ADragReleasedOutsideEverySlotPutsTheItemBack) {
    backpackPanel->OpenInventoryUi();
    Frames(1);
    const int pistolAmmo = SlotOf("9mm 子弹");
    ASSERT_GE(pistolAmmo, 0);
    const ItemEntityPtr before = backpack->itemEntities[static_cast<size_t>(pistolAmmo)];
    Drag(BackpackSlot(pistolAmmo), Ui("GameHud/QuickBar"));
    EXPECT_EQ(backpack->itemEntities[static_cast<size_t>(pistolAmmo)], before);
    EXPECT_TRUE(backpackPanel->CurSlots[static_cast<size_t>(pistolAmmo)]->_slotUi->HasItem());
    EXPECT_EQ(backpackPanel->CurSlots[static_cast<size_t>(pistolAmmo)]->_slotUi->ItemName->text(), "9mm 子弹");
}

// Tapping a food in the backpack shows what it restores under its description; other items show no such row.
TEST_F(InteractionLevel, AFoodsPopupShowsWhatItRestores) {
    const auto& catalogue = Quarn::Item::ItemCatalogue::Shared();
    const auto* food = catalogue.Find("canned_food")->As<Quarn::Item::FoodDB>();
    ASSERT_NE(food, nullptr);
    backpack->Add(Quarn::Item::NewItemEntity(food, 1));
    backpack->Add(Quarn::Item::NewItemEntity(catalogue.Find("medkit"), 1));
    backpackPanel->OpenInventoryUi();
    Frames(1);
    Quarn::Ui::Details& popup = *backpackPanel->detailsUIManager->TemplateDetails.Get();
    // One popup serves food and medkit alike, so the row shown for the food has to be switched off
    // again for the medkit; a row left on would show the food's numbers.
    Quarn::Ui::FoodStatisticUI* statistic = popup.FoodStatistic.Get();
    ASSERT_NE(statistic, nullptr);
    Tap(BackpackSlot(SlotOf(food->ItemName)));
    ASSERT_TRUE(popup.gameObject().activeSelf());
    EXPECT_EQ(popup.ItemType->text(), "消耗品-食物");
    ASSERT_TRUE(statistic->gameObject().activeInHierarchy());
    EXPECT_EQ(statistic->hungerText->text(), "35");
    EXPECT_EQ(statistic->waterText->text(), "5");
    // Closed by a second tap on the food (the open popup hangs over the slots beside it), then the medkit.
    Tap(BackpackSlot(SlotOf(food->ItemName)));
    ASSERT_FALSE(popup.gameObject().activeSelf());
    Tap(BackpackSlot(SlotOf("急救包")));
    ASSERT_TRUE(popup.gameObject().activeSelf());
    EXPECT_EQ(popup.ItemName->text(), "急救包");
    EXPECT_FALSE(statistic->gameObject().activeSelf());
}

// The quick bar's round count is the backpack's rounds of the held gun's calibre, whatever changes them.
TEST_F(InteractionLevel, TheQuickBarsRoundCountFollowsTheBackpack) {
    const auto& catalogue = Quarn::Item::ItemCatalogue::Shared();
    auto* bar = scene().FindObjectOfType<Quarn::Ui::QuickEquipmentBar>();
    Quarn::Item::Gun* pistol = equip->EquipedGun.Get();
    ASSERT_NE(pistol, nullptr);
    // Runs a frame before reading, so the bar has had a chance to take over the backpack's new
    // amount.
    const auto count = [&] {
        Frames(1);
        return bar->BulletAmountText->text();
    };
    ASSERT_EQ(count(), "45");
    backpack->Add(Quarn::Item::NewItemEntity(catalogue.Find("ammo_9mm"), 30));
    // 45 at the start and 30 more make 75; with 60 to a stack they need two slots.
    EXPECT_EQ(count(), "75") << "rounds picked up";
    backpack->Add(Quarn::Item::NewItemEntity(catalogue.Find("ammo_762"), 30));
    EXPECT_EQ(count(), "75") << "another calibre";
    // An empty magazine makes the reload take a full load of 15: 75 - 15 = 60.
    pistol->BulletStack = 0;
    ASSERT_TRUE(pistol->Reload());
    EXPECT_EQ(count(), "60") << "a full magazine loaded";
    // Remove clears one slot at a time and the rounds may be spread over several stacks, so the
    // loop runs until the name is not found.
    while (SlotOf("9mm 子弹") >= 0)
        backpack->Remove(SlotOf("9mm 子弹"));
    EXPECT_EQ(count(), "0") << "the stacks thrown away";
}

// The equipment screen's two tabs: the worn gear, or the character's state with its health and stamina bars.
TEST_F(InteractionLevel, TheEquipmentScreensTabsShowTheGearOrTheCharactersState) {
    backpackPanel->OpenInventoryUi();
    Frames(1);
    GameObject& gear = equipmentPanel->gameObject();
    // The state panel starts switched off, so it is fetched by its path. It cannot hang under the
    // gear panel, since it must be visible while that one is off.
    GameObject* state = Any("InventoryCanvas/EquipmentPlane/StatePanel");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(gear.activeInHierarchy());
    EXPECT_FALSE(state->activeSelf());
    // Values well below full show that the bars really read the character: at a quarter the health
    // bar must be near 0.25, and the check against 0.3 would fail for a bar still at full.
    vitals->CurHealth = vitals->MaxHealth / 4;
    vitals->CurStamina = vitals->MaxStamina / 2;

    Tap(Ui("InventoryCanvas/EquipmentPlane/Tabs/State"));
    EXPECT_FALSE(gear.activeSelf());
    ASSERT_TRUE(state->activeInHierarchy());
    Frames(2);
    auto* bars = state->GetComponent<Quarn::Ui::StatsUI>();
    ASSERT_NE(bars, nullptr);
    EXPECT_NEAR(bars->HealthBar->value(), vitals->CurHealth / vitals->MaxHealth, 1e-4f);
    EXPECT_LT(bars->HealthBar->value(), 0.3f);
    EXPECT_NEAR(bars->StaminaBar->value(), vitals->CurStamina / vitals->MaxStamina, 1e-4f);

    Tap(Ui("InventoryCanvas/EquipmentPlane/Tabs/Equipment"));
    EXPECT_TRUE(gear.activeInHierarchy());
    EXPECT_FALSE(state->activeSelf());
}

// Tapping the gun on the quick bar shows the automatic shooter's weapon card, only while it has a gun;
// tapping the card hides it.
TEST_F(InteractionLevel, TheQuickBarsGunShowsTheAutomaticShootersWeaponCard) {
    // The equipment's held gun and the shooter's CurGun are separate: the bar shows the first, the
    // card describes the second. That is why the gun picture is visible while CurGun is null and
    // the tap still brings no card.
    auto* shooter = player->GetComponent<Quarn::Controller::TDCharacterShooter>();
    auto* card = scene().FindObjectOfType<Quarn::Ui::ItemDetails>(true);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(shooter, nullptr);
    GameObject& gunOnBar = Ui("GameHud/QuickBar/Gun");
    ASSERT_TRUE(gunOnBar.activeInHierarchy());
    shooter->CurGun = nullptr;
    Tap(gunOnBar);
    EXPECT_FALSE(card->gameObject().activeSelf()) << "no gun, no card";

    const auto* ak = Quarn::Item::ItemCatalogue::Shared().Find<Quarn::Item::GunDB>("ak47");
    ASSERT_NE(ak, nullptr);
    shooter->ChangeWeapon(ak);
    Tap(gunOnBar);
    ASSERT_TRUE(card->gameObject().activeSelf());
    EXPECT_EQ(card->WeaponIcon->sprite(), SpriteRegistry::Find(ak->ItemIcon));
    EXPECT_EQ(card->WeaponDescribe->text(), ak->ItemDescribe);
    EXPECT_EQ(card->WeaponName->text(), "ak47") << "the record's asset name, not its display name";
    EXPECT_EQ(card->WeaponCd->text(), "0.2");
    EXPECT_EQ(card->WeaponRange->text(), "16");
    EXPECT_EQ(card->WeaponDamage->text(), "28");

    Tap(card->gameObject());
    EXPECT_FALSE(card->gameObject().activeSelf());

    // The automatic shooter's own weapon panel shows and hides the card too.
    auto* shooterPanel = scene().FindObjectOfType<Quarn::Ui::TDAutoShooterUi>();
    ASSERT_NE(shooterPanel, nullptr);
    Tap(shooterPanel->gameObject());
    ASSERT_TRUE(card->gameObject().activeSelf());
    EXPECT_EQ(card->WeaponName->text(), "ak47");
    Tap(shooterPanel->gameObject());
    EXPECT_FALSE(card->gameObject().activeSelf());
}

TEST_F(InteractionLevel, ADroppedStackThatOnlyPartlyFitsLeavesTheRestOnTheGround) {
    const auto& catalogue = Quarn::Item::ItemCatalogue::Shared();
    const auto* rounds = catalogue.Find("ammo_9mm"); // 60 to a stack
    const auto* crowbar = catalogue.Find("crowbar");
    const ItemEntityPtr dropped = Quarn::Item::NewItemEntity(rounds, 12);
    for (auto& slot : backpack->itemEntities)
        slot = Quarn::Item::NewItemEntity(crowbar, 1);
    // The drop needs the stack in a slot, so it is put in slot 1 first. Slots 0 and 1 are set
    // after the drop: 55 rounds leave room for 5, and the crowbar closes the gap the drop left.
    backpack->itemEntities[1] = dropped;
    ASSERT_TRUE(backpack->Drop(dropped, screen));
    backpack->itemEntities[0] = Quarn::Item::NewItemEntity(rounds, 55);
    backpack->itemEntities[1] = Quarn::Item::NewItemEntity(crowbar, 1);
    Frames(3);
    GameObject& pickup = Ui("Player/InteractionUi/Buttons/PickupButton");
    ASSERT_TRUE(pickup.activeSelf());
    Tap(pickup);
    Frames(1);
    // 55 + 5 = 60 fills the stack, and 12 - 5 = 7 stay in the dropped entity.
    EXPECT_EQ(backpack->itemEntities[0]->ItemVolume, 60);
    const auto lying = scene().FindObjectsOfType<Loot>();
    ASSERT_EQ(lying.size(), 1u) << "the units that found no room stay on the ground";
    EXPECT_EQ(lying[0]->itemEntity, dropped);
    EXPECT_EQ(dropped->ItemVolume, 7);
    EXPECT_TRUE(pickup.activeSelf());

    // With no room at all it stays as it is, with a tip.
    Tap(pickup);
    Frames(1);
    EXPECT_EQ(scene().FindObjectsOfType<Loot>().size(), 1u);
    EXPECT_EQ(dropped->ItemVolume, 7);
    EXPECT_EQ(Quarn::Ui::ToolTipsUI::Instance->LastInfo, "背包已满！");
}

// A stack that merges whole into the backpack's stack leaves the ground or the crate all the same.
TEST_F(InteractionLevel, AStackThatMergesWholeIsGoneFromTheGroundAndFromTheCrate) {
    const auto& catalogue = Quarn::Item::ItemCatalogue::Shared();
    const auto* rounds = catalogue.Find("ammo_9mm"); // 60 to a stack; the backpack holds 45
    const int stack = SlotOf("9mm 子弹");
    ASSERT_GE(stack, 0);
    const ItemEntityPtr dropped = Quarn::Item::NewItemEntity(rounds, 5);
    // The slot number puts the 5 rounds into slot 20 as a stack of their own instead of joining
    // them to the 45; the check after it makes sure of that, since the drop needs this very
    // entity.
    backpack->Add(dropped, 20);
    ASSERT_EQ(backpack->itemEntities[20], dropped);
    ASSERT_TRUE(backpack->Drop(dropped, screen));
    Frames(3);
    GameObject& pickup = Ui("Player/InteractionUi/Buttons/PickupButton");
    ASSERT_TRUE(pickup.activeSelf());
    Tap(pickup);
    Frames(1);
    // 45 + 5 = 50 leaves room for exactly 10, the amount put into the crate below.
    EXPECT_EQ(backpack->itemEntities[static_cast<size_t>(stack)]->ItemVolume, 50);
    EXPECT_TRUE(scene().FindObjectsOfType<Loot>().empty());
    EXPECT_FALSE(pickup.activeSelf());

    LootBox& crate = AtArmouryCrate();
    const ItemEntityPtr inCrate = Quarn::Item::NewItemEntity(rounds, 10);
    crate.itemEntities[0] = inCrate;
    crate.Complete = true;
    controller->Interactive();
    Frames(1);
    Tap(CrateSlot(0));
    Tap(*cratePanel->detailsUIManager->TemplateDetails->PickupBtn.Get());
    EXPECT_EQ(backpack->itemEntities[static_cast<size_t>(stack)]->ItemVolume, 60);
    EXPECT_FALSE(crate.itemEntities[0]->itemDB) << "the crate's slot is empty";
    EXPECT_FALSE(cratePanel->CurSlots[0]->_slotUi->HasItem());
}

TEST_F(InteractionLevel, ACrateStackThatOnlyPartlyFitsKeepsTheRestInTheCratesSlot) {
    const auto& catalogue = Quarn::Item::ItemCatalogue::Shared();
    const auto* rounds = catalogue.Find("ammo_762"); // 60 to a stack
    LootBox& crate = AtArmouryCrate();
    const ItemEntityPtr inCrate = Quarn::Item::NewItemEntity(rounds, 20);
    crate.itemEntities[0] = inCrate;
    for (auto& slot : backpack->itemEntities)
        slot = Quarn::Item::NewItemEntity(catalogue.Find("crowbar"), 1);
    // Crowbars everywhere but in slot 3 leave room for 10 rounds: 50 + 10 = 60, and 10 of the 20
    // stay.
    backpack->itemEntities[3] = Quarn::Item::NewItemEntity(rounds, 50);
    crate.Complete = true;
    controller->Interactive();
    Frames(1);
    Tap(CrateSlot(0));
    Tap(*cratePanel->detailsUIManager->TemplateDetails->PickupBtn.Get());
    EXPECT_EQ(backpack->itemEntities[3]->ItemVolume, 60);
    // The same entity stays in the crate with a lower amount, and the panel's text has to follow
    // it.
    EXPECT_EQ(crate.itemEntities[0], inCrate);
    EXPECT_EQ(inCrate->ItemVolume, 10);
    EXPECT_EQ(cratePanel->CurSlots[0]->_slotUi->ItemVolume->text(), "10");
}

// The default level with one change to its interaction content: the build stops with one error there.
TEST(InteractionContent, BadCratesAreOneErrorNamingTheFileAndPath) {
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    struct Case {
        std::function<void(nlohmann::json&)> change;
        const char* where;
        const char* says;
    };
    // Each case spoils one part of a copy. The place in the weight list is the number of items, so
    // ten weights ask for up to 9; crate 3 has six slots, so seven bandages are too many. Double
    // braces around a name and a value make a JSON object, while a plain list of numbers makes an
    // array.
    const Case cases[] = {
        {[](nlohmann::json& j) { j["crates"][3]["items"] = nlohmann::json::array(); for (int i = 0; i < 7; ++i) j["crates"][3]["items"].push_back({{"item", "bandage"}}); },
         "$.crates[3].items", "only 6 slots"},
        {[](nlohmann::json& j) { j["crates"][0]["RandomNumberWeights"] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; },
         "$.crates[0].RandomNumberWeights", "cannot hold 9 items"},
        {[](nlohmann::json& j) { j["crates"][0]["RandomNumberWeights"] = {0, 0}; },
         "$.crates[0].RandomNumberWeights", "above 0"},
        {[](nlohmann::json& j) { j["crates"][0]["pool"] = "nowhere"; }, "$.crates[0].pool", "nowhere"},
        {[](nlohmann::json& j) { j["crates"][0]["kind"] = "barrel"; }, "$.crates[0].kind", "barrel"},
        {[](nlohmann::json& j) { j["crates"][3]["items"][0]["item"] = "no_such_thing"; },
         "$.crates[3].items[0].item", "no_such_thing"},
        {[](nlohmann::json& j) { j["crates"][3]["items"][0]["amount"] = 0; }, "$.crates[3].items[0].amount", ""},
        {[](nlohmann::json& j) { j["houses"][0]["crates"][0]["at"] = {9, 0}; }, "$.houses[0].crates[0].at", "inside"},
        {[](nlohmann::json& j) { j["houses"][0]["storeys"] = 0; }, "$.houses[0].storeys", ""},
    };
    // Loaded once; each case changes its own copy, so one case's error does not show up in the
    // next.
    const nlohmann::json level = Content::Load("level/default.json").raw();
    const nlohmann::json interaction = Content::Load("interaction/default.json").raw();
    for (const Case& c : cases) {
        nlohmann::json changed = interaction;
        c.change(changed);
        nlohmann::json withIt = level;
        // The changed content is put into the level's own document, which is why the error paths
        // begin at the level and go through $.interaction.
        withIt["interaction"] = changed;
        Scene scene("Level");
        try {
            // Made before the build and finished after it; the error may come from the build or
            // from Finish, and both stand before ADD_FAILURE.
            ContentCheck check;
            Quarn::Level::BuildLevel(scene, JsonNode(withIt, "level/default.json"));
            check.Finish();
            ADD_FAILURE() << "accepted " << c.where;
        } catch (const ContentError& e) {
            // Adding 1 skips the leading $, so $.crates[0].pool becomes
            // $.interaction.crates[0].pool.
            EXPECT_EQ(e.path(), std::string("$.interaction") + (c.where + 1)) << e.what();
            EXPECT_NE(e.problem().find(c.says), std::string::npos) << e.what();
        }
    }
}

} // namespace
