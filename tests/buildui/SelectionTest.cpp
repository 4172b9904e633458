// Taps on placed buildings, the store and agents: which panel opens, that it stays fresh, and that its
// buttons act on the right thing or refuse cleanly.
#include "tests/buildui/BuildScreensFixture.h"

#include "engine/core/Template.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/GroceryStoreBuilding.h"
#include "game/Manager/QSceneManager.h"
#include "game/Ui/BuildingDetailsUI.h"
#include "game/Ui/CharacterDetailUi.h"
#include "game/Ui/GroceryStoreUi.h"
#include "engine/ui/Image.h"
#include "engine/bt/BehaviorTree.h"
#include "game/Building/RecruitBuilding.h"
#include "game/Building/TowerBuilding.h"
#include "game/Ui/UiNumbers.h"
#include "game/Ui/RepairButton.h"
#include "engine/ui/Button.h"
#include "engine/anim/Animator.h"

using namespace engine;
using Quarn::Ai::QAIBase;
using Quarn::Building::Building;
using buildui_test::BuildScreens;

namespace {

// A null object gives a marker text, so a wrong path shows up as a readable mismatch rather than a
// crash. An object that is found must carry a Text component.
std::string TextOf(GameObject* go) {
    return go ? go->GetComponent<Text>()->text() : std::string("<missing>");
}

class Selection : public BuildScreens {
protected:
    // Stocks are filled first so that cost cannot refuse the placement. A test that needs
    // particular stocks has to set them after calling this, as a later Place overwrites them too.
    Building& Place(std::string_view name, Vector3 at) {
        SetStocks(100000, 100000, 1000);
        // Throws because the fatal ASSERT macros of GoogleTest work only in functions that return
        // void, and this one returns a reference.
        if (!manager().Building(at, kind(name), 0, {})) throw std::runtime_error("could not build");
        // The new building is taken from the end of the manager's list, which relies on placement
        // appending to it.
        Building* b = manager().buildings.back().Get();
        Step();
        return *b;
    }
    // Offsets are measured from the player on the ground plane and keep the player's height, so
    // spots stay near the player wherever the level starts it.
    Vector3 Spot(float dx, float dz) const {
        const Vector3 p = player->transform().position();
        return {p.x + dx, p.y, p.z + dz};
    }
    // A point on the building's body on screen.
    Vector2 BodyOf(const Building& b) { return OnScreen(b.transform().position() + Vector3{0, 1, 0}); }
    // Spawns from the scene's template and initialises the agent at its spot, then runs two frames
    // so that it is live before a test taps it. The template must carry a QAIBase, and an unknown
    // template name throws.
    QAIBase& Agent(const char* templateName, Vector3 at) {
        const Template* t = scene().Templates().Find(templateName);
        if (!t) throw std::runtime_error(std::string("no template ") + templateName);
        GameObject& go = Instantiate(scene(), *t, at, Quaternion::Identity());
        auto* ai = go.GetComponent<QAIBase>();
        ai->InitAi(at);
        Step(2);
        return *ai;
    }
    // Aims 0.8 above the agent's position, where buildings use 1. The screen point is worked out
    // at the moment of the call, so ask again before each tap on an agent that may have moved.
    Vector2 BodyOf(const QAIBase& a) { return OnScreen(a.transform().position() + Vector3{0, 0.8f, 0}); }
};

TEST_F(Selection, TappingABuildingOpensItsDetailsAndAgainClosesThem) {
    // Left of the player: the panel opens on the right and leaves the building tappable.
    Building& tower = Place("GunTower", Spot(-4, -1));
    const auto& L = kind("GunTower").buildingLevels[0];
    Tap(BodyOf(tower));
    ASSERT_TRUE(hub().DetailsShown());
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Name")), L.BuildingName);
    // A new building is at full health, so both halves of the text are the same number, cut to an
    // integer as the panel does.
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Health/Amount")), std::to_string(int(L.Health)) + "/" + std::to_string(int(L.Health)));
    // A tower shows its combat rows and the next level's costs.
    EXPECT_TRUE(Shown("BuildingDetails/Stats/Attack"));
    EXPECT_TRUE(Shown("BuildingDetails/UpLevel/UpLevelButton"));
    EXPECT_FALSE(Shown("BuildingDetails/UpLevel/MaxLevelButton"));
    // The tower stands at level index 0 and the cost row shows the entry at index 1, the price of
    // the step it can take next.
    EXPECT_EQ(TextOf(Screen("BuildingDetails/UpLevel/Gold/Text")), std::to_string(kind("GunTower").buildingLevels[1].Gold));
    EXPECT_FALSE(Shown("BuildingDetails/Repair/RepairIcon")) << "full health shows no repair prompt";
    Tap(BodyOf(tower));
    EXPECT_FALSE(hub().DetailsShown());

    // A wall is no tower: no combat rows.
    Building& wall = Place("Wall", Spot(-4, 3));
    // The tower's panel was closed by the second tap above, so this one opens a panel afresh for
    // the wall.
    Tap(BodyOf(wall));
    ASSERT_TRUE(hub().DetailsShown());
    EXPECT_FALSE(Shown("BuildingDetails/Stats/Attack"));
    EXPECT_FALSE(Shown("BuildingDetails/Stats/AttackRange"));
}

// Walks one tower through its whole life with the panel left open, so each stage depends on the
// state the stage before it left behind.
TEST_F(Selection, TheOpenPanelFollowsDamageUpgradeRepairAndTakeBack) {
    Building& tower = Place("GunTower", Spot(5, 2));
    const auto& levels = kind("GunTower").buildingLevels;
    Tap(BodyOf(tower));
    tower.DmageBuilding(levels[0].Health / 2);
    // The hub refreshes the open panel by a period counted in frames. Stepping one frame more than
    // the period is sure to include a refresh after the damage.
    Step(static_cast<int>(hub().FlameUpdate) + 1);
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Health/Amount")),
              std::to_string(int(levels[0].Health / 2)) + "/" + std::to_string(int(levels[0].Health)));
    // The slider holds a fraction, not points: half the health over the full health gives 0.5.
    EXPECT_NEAR(Screen("BuildingDetails/Health/Slider")->GetComponent<Slider>()->value(), 0.5f, 1e-4f);
    EXPECT_TRUE(Shown("BuildingDetails/Repair/RepairIcon"));
    EXPECT_TRUE(Shown("BuildingDetails/Repair/RepairTitle"));

    // Repair for wood: the prompt goes and the building heals over time.
    SetStocks(100000, 100000, 1000);
    Tap("BuildingDetails/Repair/RepairIcon");
    EXPECT_TRUE(tower.Repairing);
    EXPECT_FALSE(Shown("BuildingDetails/Repair/RepairTitle"));
    // Healing is gradual, so the test runs 12 simulated seconds and then expects exactly the
    // level's full health, with no overshoot.
    RunFor(12);
    EXPECT_FLOAT_EQ(tower.CurHealth, levels[0].Health);

    // Upgrade: the panel shows the new level and its next costs at once.
    Tap("BuildingDetails/UpLevel/UpLevelButton");
    // From here the panel is read straight after the tap, without waiting out the refresh period,
    // so the upgrade itself has to update it.
    EXPECT_EQ(tower.CurLevel, 1);
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Name")), levels[1].BuildingName);
    EXPECT_EQ(TextOf(Screen("BuildingDetails/UpLevel/Gold/Text")), std::to_string(levels[2].Gold));
    while (tower.CurLevel + 1 < static_cast<int>(levels.size())) Tap("BuildingDetails/UpLevel/UpLevelButton");
    EXPECT_TRUE(Shown("BuildingDetails/UpLevel/MaxLevelButton"));
    EXPECT_FALSE(Shown("BuildingDetails/UpLevel/UpLevelButton"));
    // At the top level there is no next entry to price, so the row stays on the last level's own
    // cost instead of reading past the end of the list.
    EXPECT_EQ(TextOf(Screen("BuildingDetails/UpLevel/Gold/Text")), std::to_string(levels.back().Gold));

    // Take back: refunded, gone, panel closed.
    const float gold = stocks().PlayeGold;
    // Both the gold and the refund are noted before the tap, because taking the tower back changes
    // the stocks and retires the tower.
    const int refund = tower.GoldValue;
    EXPECT_EQ(TextOf(Screen("BuildingDetails/ReBack/Gold/Text")), std::to_string(refund));
    Tap("BuildingDetails/ReBack/ReBackButton");
    EXPECT_FALSE(hub().DetailsShown());
    // The tower is switched off rather than destroyed, which is why the reference can still be
    // read here.
    EXPECT_FALSE(tower.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(stocks().PlayeGold, gold + static_cast<float>(refund));
}

TEST_F(Selection, RepairWithoutWoodIsRefusedWithItsTip) {
    Building& tower = Place("GunTower", Spot(5, 2));
    tower.DmageBuilding(50);
    Tap(BodyOf(tower));
    // Gold comes first and wood second. With plenty of gold and no wood, the refusal can only be
    // about the wood.
    SetStocks(1000, 0, 100);
    Tap("BuildingDetails/Repair/RepairIcon");
    // The comparison is exact, down to the punctuation: the first exclamation mark is the ASCII
    // one and the last is full-width.
    EXPECT_EQ(LastTip(), "您的木材不足!无法修理！");
    EXPECT_FALSE(tower.Repairing);
}

TEST_F(Selection, APanelWhoseBuildingIsDestroyedClosesAndItsButtonsDoNothing) {
    Building& tower = Place("GunTower", Spot(5, 2));
    Tap(BodyOf(tower));
    ASSERT_TRUE(hub().DetailsShown());
    GameObject* upgrade = Screen("BuildingDetails/UpLevel/UpLevelButton");
    // The button's place is noted while the panel is open, since the tap further down comes after
    // the panel has closed.
    const Vector2 button = At("BuildingDetails/UpLevel/UpLevelButton");
    tower.DmageBuilding(100000);
    ASSERT_TRUE(tower.IsDead);
    // Death is set by the damage call itself, and a single frame is enough for the hub to close
    // the panel. It does not wait for the refresh period that the numbers follow.
    Step();
    EXPECT_FALSE(hub().DetailsShown());
    // Pressing where the button was, or calling the hub directly, leaves the dead building alone.
    Tap(button);
    // Direct calls bypass the button and its hidden panel, so they show that the hub itself
    // refuses when its building is dead.
    hub().UpLevelBuilding();
    hub().ReBackBuilding();
    EXPECT_EQ(tower.CurLevel, 0);
    EXPECT_NE(upgrade, nullptr);
}

TEST_F(Selection, TheStoreOpensTradingInsteadOfDetailsAndTrades) {
    Building& store = Place("GroceryStore", Spot(5, 2));
    auto* trades = store.GetComponent<Quarn::Building::GroceryStoreBuilding>();
    ASSERT_NE(trades, nullptr);
    Tap(BodyOf(store));
    EXPECT_TRUE(hub().StoreShown());
    EXPECT_FALSE(hub().DetailsShown());
    EXPECT_EQ(TextOf(Screen("GroceryStore/WoodTrade/Gold/Text")), Quarn::Ui::ShortFloat(trades->WoodExchange.x));
    // In WoodExchange x is the gold paid and y the wood received. Holding exactly x gold makes the
    // first trade leave 0 gold and y wood, and leaves nothing to pay for the second.
    SetStocks(trades->WoodExchange.x, 0, 0);
    Tap("GroceryStore/WoodTrade/ExchangeWood");
    EXPECT_FLOAT_EQ(stocks().PlayeGold, 0);
    EXPECT_FLOAT_EQ(stocks().PlayeWood, trades->WoodExchange.y);
    Tap("GroceryStore/WoodTrade/ExchangeWood");
    EXPECT_EQ(LastTip(), "金币不足以交换木材！");
    Tap("GroceryStore/Close");
    EXPECT_FALSE(hub().StoreShown());
}

TEST_F(Selection, TappingAnAgentOpensItsCardAndACompanionTakesOrders) {
    QAIBase& raptor = Agent("Raptor", Spot(4, 3));
    Tap(BodyOf(raptor));
    ASSERT_TRUE(hub().CharacterShown());
    EXPECT_EQ(TextOf(Screen("CharacterDetail/Name")), raptor.AIname);
    EXPECT_EQ(TextOf(Screen("CharacterDetail/Stats/MaxHealth/Value")), std::to_string(int(raptor.MaxHealth)));
    // The same card serves enemies and companions, and the command row is what tells them apart.
    EXPECT_FALSE(Shown("CharacterDetail/Commands")) << "an enemy takes no orders";
    auto* card = Screen("CharacterDetail")->GetComponent<Quarn::Ui::CharacterDetailUi>();
    EXPECT_EQ(Screen("CharacterDetail/Icon")->GetComponent<Image>()->sprite(), card->DinosaurIcon);

    // Any agent tapped while the card is shown closes it.
    QAIBase& mercenary = Agent("Mercenary", Spot(-4, 3));
    // The raptor's card is still open, so this first tap closes it without switching to the
    // mercenary. The second tap opens the mercenary's card.
    Tap(BodyOf(mercenary));
    EXPECT_FALSE(hub().CharacterShown());
    Tap(BodyOf(mercenary));
    ASSERT_TRUE(hub().CharacterShown());
    EXPECT_EQ(TextOf(Screen("CharacterDetail/Name")), mercenary.AIname);
    ASSERT_TRUE(Shown("CharacterDetail/Commands"));
    Tap("CharacterDetail/Commands/Defend");
    EXPECT_EQ(mercenary.aIMission, Quarn::Ai::AIMission::DefendPosition);
    // Defend takes the place where the agent stands as its post. The tolerance of 0.2 allows for a
    // little movement around the tap.
    EXPECT_NEAR(mercenary.FinalPosition.x, mercenary.transform().position().x, 0.2f);
    Tap("CharacterDetail/Commands/Follow");
    EXPECT_EQ(mercenary.aIMission, Quarn::Ai::AIMission::Follow);

    // The card keeps up with the agent's health and closes when it dies.
    mercenary.ChangeHealth(-mercenary.MaxHealth / 2);
    // One frame more than the refresh period, so that the card has taken in the lost health before
    // its text is read.
    Step(static_cast<int>(hub().FlameUpdate) + 1);
    EXPECT_EQ(TextOf(Screen("CharacterDetail/Health/Amount")),
              std::to_string(int(mercenary.CurHealth)) + "/" + std::to_string(int(mercenary.MaxHealth)));
    // The mercenary is at about half health by now, so losing the full maximum kills it.
    mercenary.ChangeHealth(-mercenary.MaxHealth);
    Step(2);
    EXPECT_FALSE(hub().CharacterShown());
}

TEST_F(Selection, ATapOnTheScreensNeverAlsoSelectsTheWorldBelow) {
    Tap("BuildButton");
    // Put an agent right under the open menu's panel and tap the panel there.
    // High on the panel, clear of the move stick that lies under it once the menu is closed.
    const Vector2 panel = At("BuildingUi") + Vector2{0, 300};
    const Ray ray = Camera::Main()->ScreenPointToRay(panel);
    // Finds how far along the ray the player's height is reached. From a camera at height 10 with
    // direction.y of -0.5 and the player at height 0, t = (0 - 10) / -0.5 = 20.
    const float t = (player->transform().position().y - ray.origin.y) / ray.direction.y;
    // The agent stands where the ray through the panel meets the ground, so a tap that passed
    // through the panel would land on or near it.
    QAIBase& raptor = Agent("Raptor", ray.origin + ray.direction * t);
    Tap(panel);
    EXPECT_FALSE(hub().CharacterShown());
    // Off the panel, the same agent opens its card.
    Tap("BuildButton");
    // The second press on the build button has closed the menu. Opening the card now shows that
    // the agent can be tapped, so the refusal above was due to the panel.
    Tap(BodyOf(raptor));
    EXPECT_TRUE(hub().CharacterShown());
}

TEST_F(Selection, NothingOpensWhileTheSceneFadesOrThePlayerIsDead) {
    Building& tower = Place("GunTower", Spot(5, 2));
    Tap(BodyOf(tower));
    ASSERT_TRUE(hub().DetailsShown());
    auto* character = player->GetComponent<Quarn::Controller::QCharacterController>();
    // The flag is set directly and the next frame closes the open panel. The taps that follow then
    // show that nothing new opens while it is set.
    character->isDead = true;
    Step();
    EXPECT_FALSE(hub().DetailsShown());
    Tap(BodyOf(tower));
    Tap("BuildButton");
    EXPECT_FALSE(hub().DetailsShown());
    EXPECT_FALSE(menu().IsOpen());
    // The player is brought back to life so that the second half of the test sees the effect of
    // the fade alone.
    character->isDead = false;

    Tap("BuildButton");
    ASSERT_TRUE(menu().IsOpen());
    Quarn::Manager::QSceneManager::instance->LoadScene(0);
    Step(3);
    EXPECT_FALSE(menu().IsOpen()) << "the menu folds away once the curtain starts to fall";
    // The HUD can still be found, so the menu closed because of the fade and not because its scene
    // had already gone.
    EXPECT_TRUE(scene().Find("HUD/InputUi") != nullptr);
    Tap(BodyOf(tower));
    EXPECT_FALSE(hub().DetailsShown());
}

TEST_F(Selection, ADamagedBuildingShowsAFloatingRepairButtonThatRepairsIt) {
    Building& wall = Place("Wall", Spot(-4, -2));
    // Waits out one refresh period before looking for the button, which is then expected to exist
    // but stay switched off at full health.
    Step(static_cast<int>(hub().FlameUpdate) + 1);
    GameObject* button = wall.RepairUI.Get();
    ASSERT_NE(button, nullptr) << "every placed building gets its floating repair button";
    EXPECT_FALSE(button->activeSelf());
    wall.DmageBuilding(wall.CurHealth / 2);
    // No frame runs between the damage and this check, so taking damage has to switch the button
    // on by itself.
    ASSERT_TRUE(button->activeInHierarchy());
    auto* repair = button->GetComponent<Quarn::Ui::RepairButton>();
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->building.Get(), &wall);
    auto* press = button->GetComponent<Button>();
    ASSERT_NE(press, nullptr);
    // It floats over the building and takes a tap through the camera, without the details panel; busy,
    // it takes no second press until the repair ends.
    Step();
    // The button lives in the world, not on the screen canvas, so its position goes through the
    // camera to find where to tap.
    const Vector2 at = OnScreen(button->transform().position());
    Tap(at);
    EXPECT_TRUE(wall.Repairing);
    EXPECT_FALSE(hub().DetailsShown());
    EXPECT_TRUE(repair->animator->GetBool("Repairing"));
    EXPECT_FALSE(press->enabled());
    // Long enough for half the health to come back. The end of the repair must hide the button,
    // clear the animator flag and enable the press again, or the next damage would show a dead
    // button.
    RunFor(15);
    EXPECT_FLOAT_EQ(wall.CurHealth, wall.CurrentLevel().Health);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(repair->animator->GetBool("Repairing"));
    EXPECT_TRUE(press->enabled());
}

// Destroyed or taken back, a building goes back to its pool, which hands the same copy out for the next
// one of its kind: that one starts new, whatever the old one was doing.
TEST_F(Selection, ABuildingHandedOutAgainByItsPoolStartsAsANewOne) {
    Building& wall = Place("Wall", Spot(-4, -2));
    Step(static_cast<int>(hub().FlameUpdate) + 1);
    wall.DmageBuilding(wall.CurHealth / 2);
    GameObject* button = wall.RepairUI.Get();
    ASSERT_TRUE(button && button->activeSelf());
    Step();
    Tap(OnScreen(button->transform().position()));
    ASSERT_TRUE(wall.Repairing);
    // Destroyed in the middle of a repair, so the copy goes back to the pool with its repair under
    // way and a busy button, the state that must not carry over.
    wall.DmageBuilding(1e6f);
    ASSERT_FALSE(wall.gameObject().activeSelf());

    Building& again = Place("Wall", Spot(-4, -2));
    // The rest of the test means something only if this is the same object. A fresh copy would
    // pass without any reset having happened.
    ASSERT_EQ(&again, &wall) << "the pool hands out the same copy";
    EXPECT_FALSE(again.Repairing);
    EXPECT_FALSE(button->activeSelf()) << "no repair button over a building at full health";
    Step(static_cast<int>(hub().FlameUpdate) + 1);
    // Checked again after a full refresh period, in case a periodic update brings the old button
    // back.
    EXPECT_FALSE(button->activeSelf());
    again.DmageBuilding(again.CurHealth / 2);
    ASSERT_TRUE(button->activeSelf());
    Step();
    Tap(OnScreen(button->transform().position()));
    EXPECT_TRUE(again.Repairing) << "its button takes a tap again";

    // A tower grown by two upgrades, taken back while it has a target that then walks far off.
    auto& tower = dynamic_cast<Quarn::Building::TowerBuilding&>(Place("GunTower", Spot(5, 5)));
    // The size is taken at level 0, before the two upgrades, to compare with the rebuilt tower.
    const Vector3 size = tower.transform().localScale();
    QAIBase& raptor = Agent("Raptor", Spot(8, 5));
    // With its behaviour tree off and a huge health pool, the raptor neither wanders off nor dies
    // before the tower has picked it.
    if (auto* tree = raptor.behaviorTree.Get()) tree->SetEnabled(false);
    raptor.MaxHealth = raptor.CurHealth = 1e6f;
    // This period belongs to the tower, which looks for targets on its own count of frames,
    // separate from the hub's.
    Step(static_cast<int>(tower.FlameUpdate) + 1);
    ASSERT_EQ(tower.Target.Get(), &raptor.gameObject());
    ASSERT_TRUE(tower.UpLevelBuilding());
    ASSERT_TRUE(tower.UpLevelBuilding());
    tower.ReBackBuilding();
    // Moved once the tower is gone, so the tower gets no chance to drop the target by itself. From
    // the rebuilt tower the raptor is 55 away on each axis, about 78 in all.
    raptor.transform().SetPosition(Spot(60, 60));

    auto& rebuilt = dynamic_cast<Quarn::Building::TowerBuilding&>(Place("GunTower", Spot(5, 5)));
    ASSERT_EQ(&rebuilt, &tower);
    EXPECT_EQ(rebuilt.CurLevel, 0);
    EXPECT_FLOAT_EQ(rebuilt.transform().localScale().x, size.x) << "level 0 is drawn at its own size";
    EXPECT_FLOAT_EQ(rebuilt.transform().localScale().y, size.y);
    EXPECT_EQ(rebuilt.Target.Get(), nullptr) << "no shots at a creature across the map";
    EXPECT_EQ(rebuilt.CurTowerState, Quarn::Building::TowerState::Idle);
}

// The recruit camp's details hire mercenary companions for gold, as many alive at once as its level allows.
TEST_F(Selection, TheRecruitCampHiresMercenariesForGoldUpToItsLevelsNumber) {
    auto& camp = dynamic_cast<Quarn::Building::RecruitBuilding&>(Place("RecruitCamp", Spot(-4, -1)));
    // Counts living companions in the whole scene, so the test sees real agents and not just the
    // camp's own tally. Dead ones are left out because their objects may still be there.
    const auto companions = [this] {
        std::vector<QAIBase*> out;
        for (QAIBase* a : scene().FindObjectsOfType<QAIBase>())
            if (a->CurFactions == Quarn::Factions::Factions::Companion && a->CurAiState != Quarn::Ai::AiState::Dead)
                out.push_back(a);
        return out;
    };
    ASSERT_TRUE(companions().empty());
    Tap(BodyOf(camp));
    ASSERT_TRUE(hub().DetailsShown());
    ASSERT_TRUE(Shown("BuildingDetails/Stats/Recruit"));
    // Copied, not referenced, because the first level's numbers are needed again after the camp
    // has been upgraded and rebuilt.
    const Quarn::Building::RecruitLevel first = *camp.CurRecruitLevel();
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Stats/Recruit/Gold/Text")), std::to_string(first.HireGold));
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Stats/Recruit/Count")), "0/" + std::to_string(first.MaxHired));

    // One gold short of the price, the closest amount that must still be refused, and the refusal
    // must take nothing.
    SetStocks(static_cast<float>(first.HireGold) - 1, 1000, 100);
    Tap("BuildingDetails/Stats/Recruit/RecruitButton");
    EXPECT_EQ(LastTip(), "金币不足，无法招募！");
    EXPECT_TRUE(companions().empty());
    EXPECT_EQ(stocks().PlayeGold, first.HireGold - 1);

    SetStocks(1000, 1000, 100);
    for (int i = 0; i < first.MaxHired; ++i) Tap("BuildingDetails/Stats/Recruit/RecruitButton");
    ASSERT_EQ(companions().size(), static_cast<size_t>(first.MaxHired));
    // Each hire is charged once: at 2 hires for 100 gold each, 1000 would drop to 800.
    EXPECT_EQ(stocks().PlayeGold, 1000 - first.MaxHired * first.HireGold);
    QAIBase& hired = *companions().front();
    EXPECT_EQ(hired.aIMission, Quarn::Ai::AIMission::Follow) << "a hire follows the player";
    EXPECT_LT(Vector3::Distance(hired.transform().position(), camp.transform().position()), 5.0f);
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Stats/Recruit/Count")),
              std::to_string(first.MaxHired) + "/" + std::to_string(first.MaxHired));
    const float gold = stocks().PlayeGold;
    Tap("BuildingDetails/Stats/Recruit/RecruitButton");
    EXPECT_EQ(LastTip(), "雇佣兵已满，无法招募！");
    EXPECT_EQ(stocks().PlayeGold, gold);
    EXPECT_EQ(companions().size(), static_cast<size_t>(first.MaxHired));

    // A hire that dies frees its place; an upgrade allows more.
    hired.ChangeHealth(-hired.MaxHealth * 2);
    Step(2);
    // The dead hire no longer counts, so this hire succeeds and brings the living number back to
    // the maximum, not above it.
    Tap("BuildingDetails/Stats/Recruit/RecruitButton");
    EXPECT_EQ(companions().size(), static_cast<size_t>(first.MaxHired));
    Tap("BuildingDetails/UpLevel/UpLevelButton");
    ASSERT_EQ(camp.CurLevel, 1);
    const Quarn::Building::RecruitLevel second = *camp.CurRecruitLevel();
    ASSERT_GT(second.MaxHired, first.MaxHired);
    // The count keeps the hires already made while the limit comes from the new level, so exactly
    // the places added by the upgrade are open.
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Stats/Recruit/Count")),
              std::to_string(first.MaxHired) + "/" + std::to_string(second.MaxHired));
    Tap("BuildingDetails/Stats/Recruit/RecruitButton");
    EXPECT_EQ(companions().size(), static_cast<size_t>(first.MaxHired + 1));

    // Taken back and built again from its pool, the camp is a new one: the hires already out are not its.
    Tap("BuildingDetails/ReBack/ReBackButton");
    auto& again = dynamic_cast<Quarn::Building::RecruitBuilding&>(Place("RecruitCamp", Spot(-4, -1)));
    ASSERT_EQ(&again, &camp);
    EXPECT_EQ(again.HiredCount(), 0);
    Tap(BodyOf(again));
    ASSERT_TRUE(hub().DetailsShown());
    // The limit is back to the first level's and the count to zero, although the earlier hires
    // were not removed by this test.
    EXPECT_EQ(TextOf(Screen("BuildingDetails/Stats/Recruit/Count")), "0/" + std::to_string(first.MaxHired));

    // Other buildings show no hiring row.
    Building& tower = Place("GunTower", Spot(-4, 3));
    // The camp's panel is still open, and tapping another building moves the panel to it at once,
    // unlike the character card, which a tap on another agent closes first.
    Tap(BodyOf(tower));
    ASSERT_TRUE(hub().DetailsShown());
    EXPECT_FALSE(Shown("BuildingDetails/Stats/Recruit"));
}

} // namespace
