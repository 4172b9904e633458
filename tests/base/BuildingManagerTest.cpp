/*
 * Checks what happens to stocks, health, records and navigation when buildings are placed,
 * damaged, repaired, upgraded and taken back in a running level. Tests set the stocks, build
 * through the manager, call the building's own methods and read the effects in the stocks, the
 * manager's records and the navigation mesh. Expected costs come mostly from the catalogue's data,
 * so a change of prices needs few edits here. The stocks are shared by all buildings of a test, so
 * a reading must be taken right before the call it measures. Repair and mesh carving take several
 * frames and show their result only after stepping.
 */
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Building/ResourceBuilding.h"
#include "game/Building/TowerBuilding.h"
#include "tests/base/BaseFixture.h"

#include <cmath>

using namespace engine;
using Quarn::Building::Building;
using base_test::BaseLevel;

namespace {

// Tests that place more than one building shift the later ones along x by 5 or 6 units, so that
// they stand apart.
const Vector3 kSpot{8, 0, 8};

TEST_F(BaseLevel, EveryKindIsInTheCatalogueWithAtLeastThreeLevels) {
    const auto& kinds = scene().Service<Quarn::Building::BuildingCatalogue>().kinds;
    // Fatal, because the loop below would check nothing and pass on an empty catalogue.
    ASSERT_GE(kinds.size(), 13u);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_GE(k.data->LevelCount(), 3);
        EXPECT_FALSE(k.data->buildingLevels[0].PoolName.empty());
    }
}

TEST_F(BaseLevel, BuildingPaysRegistersTurnsAndCarvesTheNavigationMesh) {
    SetStocks(500, 300, 20);
    const auto& tower = kind("GunTower");
    Building* b = Build("GunTower", kSpot, 90);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(stocks().PlayeGold, 500 - tower.buildingLevels[0].Gold);
    EXPECT_EQ(stocks().PlayeWood, 300 - tower.buildingLevels[0].Wood);
    // The manager finds a building only while it is registered; after a take-back the same lookup
    // gives null.
    EXPECT_EQ(manager().GetBuilding(*b), b);
    EXPECT_TRUE(b->ActiveTower);
    EXPECT_FALSE(b->IsDead);
    EXPECT_EQ(b->CurHealth, tower.buildingLevels[0].Health);
    EXPECT_NEAR(b->transform().eulerAngles().y, 90, 0.01f);
    EXPECT_TRUE(b->HasNavObstacle());
    // Spent and counted for the summary.
    EXPECT_EQ(manager().ledger.goldSpent, tower.buildingLevels[0].Gold);
    EXPECT_EQ(manager().tallies["GunTower"].built, 1);
}

// On the level's own frames: the grid closes a new building's footprint at once, its tiles are
// rebuilt on the worker and carved into the mesh a few frames later, and taking it back opens them.
TEST_F(BaseLevel, APlacedBuildingIsCarvedIntoTheMeshOverTheNextFramesAndTakenOutAgain) {
    auto& nav = scene().Service<engine::NavWorld>();
    engine::NavMeshHit ground;
    ASSERT_TRUE(nav.SamplePosition(kSpot, 2, ground));
    // The building goes on the sampled mesh point and not on kSpot itself. Otherwise the 0.2
    // searches below could miss because of a height difference and look like carving.
    const Vector3 spot = ground.position;
    SetStocks(500, 300, 20);
    Building* b = Build("GunTower", spot);
    ASSERT_NE(b, nullptr);
    Step();
    engine::NavMeshHit hit;
    // After a single frame the two disagree: the grid cell is already closed while the mesh still
    // has ground there. Code that asks only the mesh sees the old state for a few frames.
    EXPECT_FALSE(nav.Grid().Walkable(nav.Grid().CellOf(spot.x, spot.z))) << "closed on the grid at once";
    EXPECT_TRUE(nav.SamplePosition(spot, 0.2f, hit)) << "the mesh is carved on a later frame";
    Step(20);
    EXPECT_FALSE(nav.SamplePosition(spot, 0.2f, hit)) << "carved";
    // Tells a finished carve from one still waiting for the worker.
    EXPECT_TRUE(nav.Mesh().ObstaclesUpToDate());
    b->ReBackBuilding();
    Step(20);
    EXPECT_TRUE(nav.SamplePosition(spot, 0.2f, hit)) << "open again once taken back";
    EXPECT_TRUE(nav.Grid().Walkable(nav.Grid().CellOf(spot.x, spot.z)));
}

// The order of the checks is gold, wood, power. With all three at 0 only the gold tip is expected,
// and with gold and wood in plenty the power tip appears.
TEST_F(BaseLevel, TheResourceCheckTipsTheFirstMissingResourceAndTakesNothing) {
    const auto& laser = kind("LaserTower");
    struct Case {
        float gold, wood, power;
        bool ok;
        const char* tip;
    } cases[] = {
        {0, 1000, 100, false, "金币不足，无法建造！"},
        {1000, 0, 100, false, "木材不足，无法建造！"},
        {1000, 1000, 0, false, "电力不足，无法建造！"},
        {0, 0, 0, false, "金币不足，无法建造！"},
        {float(laser.buildingLevels[0].Gold), float(laser.buildingLevels[0].Wood),
         float(laser.buildingLevels[0].Power), true, ""},
    };
    for (const Case& c : cases) {
        SetStocks(c.gold, c.wood, c.power);
        const int tips = TipCount();
        EXPECT_EQ(manager().ConsumeResources(laser, 0), c.ok);
        if (!c.ok) {
            EXPECT_EQ(LastTip(), c.tip);
        } else {
            EXPECT_EQ(TipCount(), tips);
        }
        // ConsumeResources only checks: gold and wood stay the same even when it answers true. The
        // payment happens when the building is placed.
        EXPECT_EQ(stocks().PlayeGold, c.gold);
        EXPECT_EQ(stocks().PlayeWood, c.wood);
    }
}

// A cost of nothing passes whatever the stock (the payment of nothing still clamps it to 0); a cost met
// exactly passes and leaves nothing.
TEST_F(BaseLevel, ACostOfNothingPassesWhateverTheStockAndAnExactCostLeavesNothing) {
    const int towerGold = kind("GunTower").buildingLevels[0].Gold;
    ASSERT_EQ(kind("Wall").buildingLevels[0].Gold, 0);
    ASSERT_GT(towerGold, 0);
    struct {
        const char* kind;
        float gold;
        bool ok;
        float goldAfter;
    } cases[] = {
        {"Wall", -5, true, 0},
        {"Wall", 0, true, 0},
        {"GunTower", float(towerGold), true, 0},
        {"GunTower", float(towerGold - 1), false, float(towerGold - 1)},
    };
    float x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " with " << c.gold << " gold");
        SetStocks(c.gold, 1000, 100);
        // The check comes before the build and takes nothing, so a stock that equals the price is
        // still whole when Build pays with it.
        EXPECT_EQ(manager().ConsumeResources(kind(c.kind), 0), c.ok);
        // x grows before each attempt, refused or not, so the four spots lie at x 14, 20, 26 and
        // 32 and no building stands in another's way.
        const bool built = Build(c.kind, kSpot + Vector3{x += 6, 0, 0}) != nullptr;
        EXPECT_EQ(built, c.ok);
        EXPECT_EQ(stocks().PlayeGold, c.goldAfter);
    }
}

TEST_F(BaseLevel, TheLimitPerKindCountsStandingBuildingsOnly) {
    SetStocks(100000, 50000, 100);
    const auto& store = kind("GroceryStore");
    // With a limit of 1, a single building is enough to reach it.
    ASSERT_EQ(store.ClampNumber, 1);
    ASSERT_TRUE(manager().CheckBuildingAmountClamp(store));
    Building* first = Build("GroceryStore", kSpot);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(manager().CheckBuildingAmountClamp(store));
    // Damage far above its health destroys the store, which frees its place under the limit
    // without a take-back.
    first->DmageBuilding(1e6f);
    EXPECT_TRUE(first->IsDead);
    EXPECT_TRUE(manager().CheckBuildingAmountClamp(store));
}

TEST_F(BaseLevel, UpgradesPayEachLevelAndStopWithATipWithoutResources) {
    SetStocks(100000, 50000, 100);
    const auto& data = kind("GunTower");
    Building* b = Build("GunTower", kSpot);
    ASSERT_NE(b, nullptr);
    const Vector3 scale = b->transform().localScale();
    // Starts at 1 because Build has already paid for level 0; buildingLevels[level] holds the
    // price of reaching that level. Each upgrade also sets health to the new level's full value.
    for (int level = 1; level < data.LevelCount(); ++level) {
        const float gold = stocks().PlayeGold;
        ASSERT_TRUE(b->UpLevelBuilding());
        EXPECT_EQ(b->CurLevel, level);
        EXPECT_EQ(stocks().PlayeGold, gold - data.buildingLevels[size_t(level)].Gold);
        EXPECT_EQ(b->CurHealth, data.buildingLevels[size_t(level)].Health);
    }
    // Each upgrade multiplies the scale by 1.01, so three levels mean two upgrades and a factor of
    // 1.0201.
    EXPECT_NEAR(b->transform().localScale().x, scale.x * std::pow(1.01f, data.LevelCount() - 1), 1e-4f);
    // At the last level: refused without a tip and without a charge (a tower answers true whatever
    // happened; its level tells).
    const int tips = TipCount();
    const float gold = stocks().PlayeGold;
    b->UpLevelBuilding();
    EXPECT_EQ(b->CurLevel, data.LevelCount() - 1);
    EXPECT_EQ(TipCount(), tips);
    EXPECT_EQ(stocks().PlayeGold, gold);

    Building* poor = Build("GunTower", kSpot + Vector3{6, 0, 0});
    ASSERT_NE(poor, nullptr);
    // Emptied only after the second tower is paid for, so it is the upgrade that is refused and
    // the tower stays at level 0.
    SetStocks(0, 0, 0);
    poor->UpLevelBuilding();
    EXPECT_EQ(LastTip(), "资源不足升级！");
    EXPECT_EQ(poor->CurLevel, 0);
}

TEST_F(BaseLevel, TakeBackRefundsTheShareOfWhatWasSpentOnEveryLevel) {
    SetStocks(100000, 50000, 100);
    const auto& data = kind("CannonTower");
    Building* b = Build("CannonTower", kSpot);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->UpLevelBuilding());
    const int spentGold = data.buildingLevels[0].Gold + data.buildingLevels[1].Gold;
    const int spentWood = data.buildingLevels[0].Wood + data.buildingLevels[1].Wood;
    // The share is taken of the sum over all levels paid and then cut to a whole number. With a
    // share of 0.5 and two levels at 15 gold, that gives 15, where cutting each level by itself
    // would give 14.
    EXPECT_EQ(b->GoldValue, int(std::trunc(data.RebackReturnPercentage * float(spentGold))));
    const float gold = stocks().PlayeGold, wood = stocks().PlayeWood;
    b->ReBackBuilding();
    EXPECT_TRUE(b->IsDead);
    EXPECT_EQ(b->CurHealth, 0);
    EXPECT_FALSE(b->gameObject().activeSelf());
    // GoldValue is still readable after the take-back and is exactly the amount paid out.
    EXPECT_EQ(stocks().PlayeGold, gold + float(b->GoldValue));
    EXPECT_EQ(stocks().PlayeWood, wood + std::trunc(data.RebackReturnPercentage * float(spentWood)));
    EXPECT_EQ(manager().GetBuilding(*b), nullptr);
    EXPECT_FALSE(b->HasNavObstacle());
    EXPECT_EQ(manager().tallies["CannonTower"].takenBack, 1);
}

TEST_F(BaseLevel, PowerAndPopulationSettleOnBuildUpgradeDestroyAndTakeBack) {
    // Power starts at 0, so the stock shows directly what the generator adds less what it uses.
    SetStocks(100000, 50000, 0);
    const auto& generator = kind("Generator");
    Building* g = Build("Generator", kSpot);
    ASSERT_NE(g, nullptr);
    const int produce0 = generator.buildingLevels[0].ProducePower;
    EXPECT_EQ(stocks().PlayePower, float(produce0 - generator.buildingLevels[0].Power));
    ASSERT_TRUE(g->UpLevelBuilding());
    const int produce1 = generator.buildingLevels[1].ProducePower;
    // Production is replaced by the new level's while the power costs add up. Production of 10
    // then 20 with costs of 1 and 2 leaves 20 - 1 - 2 = 17.
    const float afterUpgrade = float(produce1 - generator.buildingLevels[0].Power - generator.buildingLevels[1].Power);
    EXPECT_EQ(stocks().PlayePower, afterUpgrade);
    g->DmageBuilding(1e6f);
    // The whole power cost comes back and the production goes.
    EXPECT_EQ(stocks().PlayePower, 0);

    const auto& house = kind("House");
    Building* h = Build("House", kSpot + Vector3{6, 0, 0});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(stocks().PlayeHouse, float(house.buildingLevels[0].ProduceHourse));
    ASSERT_TRUE(h->UpLevelBuilding());
    // Population is replaced on an upgrade as well: a house giving 5 and then 8 counts for 8, not
    // 13.
    EXPECT_EQ(stocks().PlayeHouse, float(house.buildingLevels[1].ProduceHourse));
    // Population is never taken back.
    h->ReBackBuilding();
    EXPECT_EQ(stocks().PlayeHouse, float(house.buildingLevels[1].ProduceHourse));
}

TEST_F(BaseLevel, RepairRestoresFullHealthForWoodOverTime) {
    SetStocks(100000, 1000, 100);
    Building* b = Build("Wall", kSpot);
    ASSERT_NE(b, nullptr);
    const float full = b->CurHealth;
    b->DmageBuilding(full * 0.5f);
    const float wood = stocks().PlayeWood;
    b->RepairBuilding();
    EXPECT_TRUE(b->Repairing);
    // Half the health is still being restored after 5 and is done by 11, so both the running and
    // the finished state are seen.
    RunFor(5);
    EXPECT_TRUE(b->Repairing);
    EXPECT_LT(b->CurHealth, full);
    RunFor(6);
    EXPECT_FALSE(b->Repairing);
    // An exact comparison: the repair must end on the full value and not just short of it or above
    // it.
    EXPECT_EQ(b->CurHealth, full);
    EXPECT_LT(stocks().PlayeWood, wood);
    // The ledger also holds the wood paid for the wall itself, while the stock was read after that
    // payment, so the price is subtracted first. The tolerance allows for rounding when wood is
    // taken in small parts.
    EXPECT_NEAR(manager().ledger.woodSpent - kind("Wall").buildingLevels[0].Wood, wood - stocks().PlayeWood, 1e-3);
}

TEST_F(BaseLevel, CallsInAnyOrderNeverMakeResourcesFromNothing) {
    SetStocks(2000, 2000, 50);
    Building* t = Build("GunTower", kSpot);
    ASSERT_NE(t, nullptr);
    t->DmageBuilding(100);
    t->RepairBuilding();
    Step(3);
    ASSERT_TRUE(t->UpLevelBuilding()); // upgrade during repair ends the repair at full health
    Step(3);
    EXPECT_FALSE(t->Repairing);
    t->RepairBuilding(); // repair at full health ends at once and costs nothing
    const float woodAtFull = stocks().PlayeWood;
    Step(2);
    EXPECT_EQ(stocks().PlayeWood, woodAtFull);
    const float gold = stocks().PlayeGold;
    t->ReBackBuilding();
    // Records the one refund that is due; the comparison below fails if a later call pays again.
    const float refunded = stocks().PlayeGold - gold;
    // A second take-back, an upgrade and a repair of a building already taken back change nothing.
    t->ReBackBuilding();
    t->UpLevelBuilding();
    // Still 1 from the upgrade made during the repair, so the call after the take-back did not
    // raise it.
    EXPECT_EQ(t->CurLevel, 1);
    t->RepairBuilding();
    t->DmageBuilding(50);
    Step(2);
    EXPECT_EQ(stocks().PlayeGold, gold + refunded);
    EXPECT_GE(stocks().PlayeWood, 0);
    EXPECT_GE(stocks().PlayeGold, 0);
}

TEST_F(BaseLevel, APoolWhoseEveryCopyStandsRefusesInsteadOfMovingALiveBuilding) {
    // Plenty of everything, so a refusal can't come from a lack of resources.
    SetStocks(1000000, 100000, 1000);
    const auto& store = kind("RecruitCamp");
    Building* first = Build("RecruitCamp", kSpot);
    ASSERT_NE(first, nullptr);
    // The limit is the screens' check; the manager itself must still never recycle a standing copy.
    int built = 1;
    while (manager().Building(kSpot + Vector3{float(built) * 5, 0, 0}, store, 0, {}) && built < 50) ++built;
    // The loop ends when the manager refuses or when 50 stand, so a count below 50 proves that it
    // refused.
    EXPECT_LT(built, 50);
    EXPECT_TRUE(first->gameObject().activeSelf());
    // A recycled copy would have moved to the new spot, so the first camp must still be at its own
    // x.
    EXPECT_EQ(first->transform().position().x, kSpot.x);
}

} // namespace

namespace {

TEST_F(BaseLevel, TimedConstructionRefusesEveryCheckWithoutATipAndUpgradesTipOnlyTheirOwn) {
    SetStocks(100000, 50000, 100);
    Building* b = Build("House", kSpot);
    ASSERT_NE(b, nullptr);
    // Switched only after the house stands, because in this mode the resource check refuses
    // everything.
    manager().buildingType = Quarn::Manager::BuildingType::TakeTime;
    const int tips = TipCount();
    EXPECT_FALSE(manager().ConsumeResources(kind("House"), 0));
    EXPECT_EQ(TipCount(), tips);
    EXPECT_FALSE(b->UpLevelBuilding());
    // One tip more, not two: the check inside the upgrade adds none, and the upgrade reports the
    // refusal itself.
    EXPECT_EQ(TipCount(), tips + 1);
    EXPECT_EQ(LastTip(), "资源不足升级！");
}

TEST_F(BaseLevel, ABuildingStandingFromTheStartIsTakenBackWithoutARefund) {
    SetStocks(100, 100, 5);
    const engine::Template* t = scene().Templates().Find("GunTower");
    ASSERT_NE(t, nullptr);
    // Made straight from the template and not through the manager, so nothing was paid for this
    // tower.
    GameObject& go = Instantiate(scene(), *t, kSpot, Quaternion::Identity());
    Step(1);
    auto* b = go.GetComponent<Building>();
    b->CalculateBuildingValue();
    // The value must be above 0 here, or the unchanged stocks below would prove nothing about the
    // refund.
    ASSERT_GT(b->GoldValue, 0);
    b->ReBackBuilding();
    EXPECT_FALSE(go.activeSelf());
    EXPECT_EQ(stocks().PlayeGold, 100);
    EXPECT_EQ(stocks().PlayeWood, 100);
    EXPECT_EQ(stocks().PlayePower, 5);
}

TEST_F(BaseLevel, ABuildingWithoutDataAnswersEveryCallWithoutReadingPastIt) {
    GameObject& go = Create("Bare");
    // The component is added to an empty object, so it has no kind data and no levels to read.
    auto& b = go.AddComponent<Building>();
    Step(1);
    b.ActiveBuilding();
    b.DmageBuilding(5);
    b.UpdateStats();
    b.CalculateBuildingValue();
    EXPECT_FALSE(b.UpLevelBuilding());
    b.RepairBuilding();
    // Gives a repair started without data the frames in which it would run.
    Step(2);
    b.ReBackBuilding();
    // Even without data, a take-back must still switch the object off.
    EXPECT_FALSE(go.activeSelf());
}

} // namespace
