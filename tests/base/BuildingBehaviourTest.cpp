// Towers, projectiles, support buildings, trades and nodes on the default level.
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/BuildingWall.h"
#include "game/Building/ContinueUpLevelBuilding.h"
#include "game/Building/DoorAutoOpen.h"
#include "game/Building/GroceryStoreBuilding.h"
#include "game/Building/LaserTowerBuilding.h"
#include "game/Building/MedicalBuildings.h"
#include "game/Building/ResourceBuilding.h"
#include "game/Building/TowerBuilding.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Projectile/Projectiles.h"
#include "game/Resource/GatherResource.h"
#include "game/Spawn/SpawnManager.h"
#include "game/Ui/GroceryStoreUi.h"
#include "game/Ui/ResourceTolipUI.h"
#include "game/Ui/ResourceUiManager.h"
#include "tests/base/BaseFixture.h"

#include "engine/anim/Animator.h"
#include "engine/render/LineRenderer.h"
#include "engine/bt/BehaviorTree.h"
#include "game/VFX/AutoCleanVFX.h"

#include <cmath>
#include <functional>

using namespace engine;
using namespace Quarn::Building;
using base_test::BaseLevel;

namespace {

// Starts each test with no waves and large stocks, so that creatures and costs do not interfere
// unless the test sets them up. Tests build around far_, well away from the middle of the map.
class Base : public BaseLevel {
protected:
    Base() {
        // No waves: every creature here is placed by the test.
        if (auto* spawner = scene().FindObjectOfType<Quarn::Spawn::SpawnManager>()) spawner->OpenEnemySpawn = false;
        SetStocks(100000, 50000, 500);
        far_ = Vector3{40, 0, -40};
    }
    Vector3 far_;

    // Takes a raptor from its pool and starts its AI, then switches the behaviour tree off. The
    // position is set after InitAi, so the raptor stands exactly at the given point whatever
    // InitAi did with it.
    Quarn::Ai::QAIBase& Raptor(Vector3 at) {
        engine::ObjectPool* pool = Quarn::Manager::PoolManager::Instace->GetPoolgByName("Raptor");
        GameObject* go = pool->Spawn(at, Quaternion::Identity(), nullptr);
        auto* agent = go->GetComponent<Quarn::Ai::QAIBase>();
        agent->InitAi(at);
        go->transform().SetPosition(at);
        // Standing still: the test decides where it is.
        if (auto* tree = agent->behaviorTree.Get()) tree->SetEnabled(false);
        return *agent;
    }
    // Builds a kind and returns it as its concrete class. A refused placement throws, and so does
    // the reference cast when the building is not a T, so a test does not go on with a bad
    // pointer.
    template <class T>
    T& Built(const char* kind, Vector3 at) {
        Building* b = Build(kind, at);
        if (!b) throw std::runtime_error("refused");
        return dynamic_cast<T&>(*b);
    }
};

// A kind of our own with three levels, so that a test can set costs and production level by level.
BuildingLevelDB ThreeLevels(float share, std::initializer_list<int> gold, std::initializer_list<int> power = {0, 0, 0}) {
    // Returned by value. Tests point a building's CurBuildingData at their own copy, so that copy
    // must live as long as the building uses it, and the catalogue's data is put back afterwards.
    BuildingLevelDB db;
    db.RebackReturnPercentage = share;
    auto g = gold.begin();
    auto p = power.begin();
    for (; g != gold.end(); ++g, ++p) {
        BuildingLevel l;
        l.Health = 100;
        l.Gold = *g;
        l.ProducePower = p != power.end() ? *p : 0;
        db.buildingLevels.push_back(l);
    }
    return db;
}

TEST_F(Base, TheTakeBackValueIsTheShareOfEveryLevelsCostCutToAWholeNumber) {
    Building& b = Built<Building>("House", far_);
    // The costs of the current level and of those below it are summed, then multiplied by the
    // share. At level 2 that is 600, giving 300 at 0.5 and 198 at 0.33; at level 0 it is 100,
    // giving 33; at level 1 it is 300, giving 150.
    struct {
        float share;
        int level;
        int gold;
    } cases[] = {{0.5f, 2, 300}, {0.33f, 2, 198}, {0.33f, 0, 33}, {0.5f, 1, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.share << " at level " << c.level);
        const BuildingLevelDB db = ThreeLevels(c.share, {100, 200, 300});
        b.CurBuildingData = &db;
        b.CurLevel = c.level;
        b.CalculateBuildingValue();
        EXPECT_EQ(b.GoldValue, c.gold);
    }
    // The last table went out of scope with the loop, so the building gets its catalogue data back
    // before anything else reads it.
    b.CurBuildingData = &kind("House");
    b.CurLevel = 0;
}

// Power production changes on an upgrade only when the level left behind produced some: a building whose
// first level produces nothing never starts producing.
TEST_F(Base, AnUpgradeMovesPowerProductionOnlyWhenThePreviousLevelProducedAny) {
    // The change is the new level's production minus the old one's, so 3 to 7 adds 4. From 0 to 7
    // adds nothing, although the new level lists 7.
    struct {
        const char* what;
        std::initializer_list<int> produce;
        float change;
    } cases[] = {{"nothing at level 0", {0, 7, 9}, 0}, {"3 at level 0", {3, 7, 9}, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // c refers into the array, so the pointer difference is the case's index. It puts the
        // second house 6 units from the first.
        Building& b = Built<Building>("House", far_ + Vector3{0, 0, 6.0f * static_cast<float>(&c - cases)});
        const BuildingLevelDB db = ThreeLevels(0.5f, {0, 0, 0}, c.produce);
        b.CurBuildingData = &db;
        b.CurLevel = 0;
        const float power = stocks().PlayePower;
        ASSERT_TRUE(b.UpLevelBuilding());
        EXPECT_EQ(stocks().PlayePower - power, c.change);
        b.CurBuildingData = &kind("House");
        b.CurLevel = 0;
    }
}

// Production can push gold past its cap; every payment or refund is a change of the stock, so it brings
// the stock back under the cap even when the amount is nothing.
TEST_F(Base, APaymentOrRefundOfNothingStillBringsGoldBackUnderItsCap) {
    // Three above the cap, so a stock that is left alone can be told from one that was cut back.
    const float over = Quarn::Manager::ResourceManager::MaxGold + 3;
    // Declared outside the cases, because the lambdas capture it by reference and run later in the
    // loop.
    const BuildingLevelDB free = ThreeLevels(0.5f, {0, 0, 0});
    struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"placing a wall (no gold)", [this] { ASSERT_NE(Build("Wall", far_), nullptr); }},
        {"upgrading to a level without gold",
         [&] {
             Building& b = Built<Building>("House", far_ + Vector3{0, 0, 6});
             b.CurBuildingData = &free;
             b.CurLevel = 0;
             // Placing the house was itself a payment and may already have cut the stock, so the
             // excess is set again just before the upgrade under test.
             stocks().PlayeGold = over;
             EXPECT_TRUE(b.UpLevelBuilding());
             b.CurBuildingData = &kind("House");
             b.CurLevel = 0;
         }},
        {"taking back a wall (nothing to refund)",
         [&] {
             Building& wall = Built<Building>("Wall", far_ + Vector3{0, 0, 12});
             // Makes sure that the refund really is nothing; otherwise the case would test an
             // ordinary refund.
             ASSERT_EQ(wall.GoldValue, 0);
             stocks().PlayeGold = over;
             wall.ReBackBuilding();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stocks().PlayeGold = over;
        stocks().PlayeWood = 50000;
        c.act();
        EXPECT_EQ(stocks().PlayeGold, Quarn::Manager::ResourceManager::MaxGold);
    }
}

// Wall pieces keep their size on every upgrade so that a line stays joined; every other building is drawn
// 1% larger per level.
TEST_F(Base, UpgradesGrowEveryBuildingButAWallPiece) {
    // The growth compounds: two upgrades give a factor of 1.0201 and three give 1.030301. Wall
    // pieces must keep a factor of exactly 1.
    struct {
        const char* kind;
        bool grows;
    } cases[] = {{"Wall", false}, {"Barricade", false}, {"House", true}, {"CannonTower", true}};
    float z = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Building& b = Built<Building>(c.kind, far_ + Vector3{0, 0, z});
        z += 6;
        // A copy taken before the first upgrade, since the upgrades change the transform itself.
        const Vector3 scale = b.transform().localScale();
        int ups = 0;
        while (!b.AtLastLevel() && ups < 3) {
            ASSERT_TRUE(b.UpLevelBuilding());
            ++ups;
        }
        // At least two upgrades are needed to tell compounding from a single step.
        ASSERT_GE(ups, 2);
        const float k = c.grows ? std::pow(1.01f, static_cast<float>(ups)) : 1.0f;
        EXPECT_NEAR(b.transform().localScale().x, scale.x * k, 1e-5f);
        EXPECT_NEAR(b.transform().localScale().y, scale.y * k, 1e-5f);
        EXPECT_NEAR(b.transform().localScale().z, scale.z * k, 1e-5f);
    }
}

// A repair spends a share of the take-back wood each second; with nothing to take back it still costs 1.5.
TEST_F(Base, ARepairSpendsItsShareOfTheWoodValueEachSecondOrOneAndAHalf) {
    // The share is 5 percent: a value of 40 costs 2 a second and 100 costs 5. A value of 0 would
    // make the repair free, so 1.5 is charged instead.
    struct {
        int woodValue;
        float perSecond;
    } cases[] = {{0, 1.5f}, {40, 2.0f}, {100, 5.0f}};
    float z = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.woodValue);
        Building& b = Built<Building>("House", far_ + Vector3{0, 0, z});
        z += 6;
        // Taking away 90 percent makes the repair long enough to be still running after the 2
        // measured seconds.
        b.DmageBuilding(b.CurrentLevel().Health * 0.9f);
        // Set after the placement, so that it replaces the value worked out from the building's
        // real cost.
        b.WoodValue = c.woodValue;
        SetStocks(100000, 1000, 500);
        b.RepairBuilding();
        RunFor(2);
        ASSERT_TRUE(b.Repairing);
        // Two seconds at a value of 40 must cost 4 wood, give or take 0.1, which is 5 percent of
        // one second's spending.
        EXPECT_NEAR(1000 - stocks().PlayeWood, 2 * c.perSecond, 0.05f * c.perSecond);
        RunFor(20);
        EXPECT_FALSE(b.Repairing);
    }
}

TEST_F(Base, WithoutItsSwitchADamagedBuildingShowsNoRepairButton) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        Building& b = Built<Building>("House", far_ + Vector3{0, 0, open ? 6.0f : 0.0f});
        GameObject* button = b.RepairUI.Get();
        ASSERT_NE(button, nullptr);
        b.OpenRepairUI = open;
        b.DmageBuilding(b.CurrentLevel().Health * 0.5f);
        // The building looks at its state once every FlameUpdate frames, so one frame more than a
        // period is sure to include a look.
        Step(static_cast<int>(b.FlameUpdate) + 1);
        EXPECT_EQ(button->activeSelf(), open);
        b.OpenRepairUI = true;
    }
}

TEST_F(Base, HealthBandsIncludeBothEndsOfTheMiddleBand) {
    Building& b = Built<Building>("House", far_);
    const float H = b.CurrentLevel().Health;
    // Both 0.3 and 0.7 belong to the middle band, while 0.299 and 0.701 fall just outside it. Zero
    // health counts as Normal rather than SeriousDamage.
    struct {
        float share;
        BuildingStats band;
    } cases[] = {{0.3f, BuildingStats::NormalDamage}, {0.7f, BuildingStats::NormalDamage},
                 {0.299f, BuildingStats::SeriousDamage}, {0.701f, BuildingStats::Normal},
                 {1.0f, BuildingStats::Normal},          {0.0f, BuildingStats::Normal}};
    for (const auto& c : cases) {
        // Health is written directly, because dealing the damage would destroy the building in the
        // zero case.
        b.CurHealth = H * c.share;
        b.UpdateStats();
        EXPECT_EQ(b.CurBuildingStats, c.band) << c.share;
    }
}

TEST_F(Base, DamageStopsAtZeroDestroysOnceAndShowsTheBandEffects) {
    Building& b = Built<Building>("House", far_);
    const float H = b.CurrentLevel().Health;
    // The hits leave 0.5 of the health, then 0.2, then 0, which passes through the middle band,
    // the serious band and destruction. UpdateStats has to run before UpdateVFX, since the effect
    // shown follows the band.
    b.DmageBuilding(H * 0.5f);
    b.UpdateStats();
    b.UpdateVFX();
    ASSERT_TRUE(b.CurrentNormalDamageVFX);
    EXPECT_TRUE(b.CurrentNormalDamageVFX->gameObject().activeSelf());
    b.DmageBuilding(H * 0.3f);
    b.UpdateStats();
    b.UpdateVFX();
    ASSERT_TRUE(b.CurrentSeriousDamageVFX);
    EXPECT_FALSE(b.CurrentNormalDamageVFX->gameObject().activeSelf());
    // This hit is larger than the health left, so it shows that health stops at 0 instead of going
    // negative.
    b.DmageBuilding(H);
    EXPECT_EQ(b.CurHealth, 0);
    EXPECT_TRUE(b.IsDead);
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_FALSE(b.CurrentSeriousDamageVFX);
    EXPECT_EQ(manager().tallies["House"].destroyed, 1);
    // A hit on a destroyed building must not count as a second destruction.
    b.DmageBuilding(10);
    EXPECT_EQ(manager().tallies["House"].destroyed, 1);
}

// A building taken back keeps its damage effects (hidden); handed out again by its pool somewhere else, it
// shows its damage where it now stands, not by re-lighting the smoke it left at its old spot.
TEST_F(Base, ABuildingPlacedAgainShowsItsDamageWhereItNowStands) {
    Building& b = Built<Building>("House", far_);
    const float H = b.CurrentLevel().Health;
    b.DmageBuilding(H * 0.5f);
    b.UpdateStats();
    b.UpdateVFX();
    ASSERT_TRUE(b.CurrentNormalDamageVFX);
    b.ReBackBuilding();
    const Vector3 there = far_ + Vector3{0, 0, 30};
    Building& again = Built<Building>("House", there);
    // The test depends on getting the same object back; a fresh copy would have no old effect to
    // re-light.
    ASSERT_EQ(&again, &b) << "the pool hands out the same copy";
    // This also needs the health refilled on placement: still at half, the building would drop to
    // zero here and be destroyed instead of smoking.
    again.DmageBuilding(H * 0.5f);
    again.UpdateStats();
    again.UpdateVFX();
    ASSERT_TRUE(again.CurrentNormalDamageVFX);
    EXPECT_TRUE(again.CurrentNormalDamageVFX->gameObject().activeSelf());
    EXPECT_LT(Vector3::Distance(again.CurrentNormalDamageVFX->transform().position(), there + again.VFXOffest), 0.01f);
}

// The distances are 5, 3 and 3. The two at 3 tie, and the one spawned first must win, so a later
// enemy replaces the choice when it is strictly nearer.
TEST_F(Base, ATowerTargetsTheFirstListedOfTheNearestEnemies) {
    TowerBuilding& tower = Built<TowerBuilding>("GunTower", far_);
    Step(1);
    Quarn::Ai::QAIBase& five = Raptor(far_ + Vector3{5, 0, 0});
    Quarn::Ai::QAIBase& threeA = Raptor(far_ + Vector3{0, 0, 3});
    Quarn::Ai::QAIBase& threeB = Raptor(far_ + Vector3{-3, 0, 0});
    (void)five;
    (void)threeB;
    Step(1);
    // Searches directly instead of waiting for the tower's own periodic check.
    ASSERT_TRUE(tower.CheckEnemy());
    EXPECT_EQ(tower.Target.Get(), &threeA.gameObject());
}

TEST_F(Base, ATowerFiresAtOnceThenEveryCoolDownAndDropsADeadTarget) {
    TowerBuilding& tower = Built<TowerBuilding>("GunTower", far_);
    Quarn::Ai::QAIBase& raptor = Raptor(far_ + Vector3{4, 0, 0});
    // Enough health to outlast every shot of the test, so the target is lost when the test says
    // so.
    raptor.MaxHealth = raptor.CurHealth = 1e6f;
    const float cd = tower.CurTowerLevel()->AttackCD;
    // Within one search period the tower has found it and fired.
    int shots = 0;
    float last = tower.lastAttackTime();
    // One search period and a frame, then three cooldowns at 60 frames a second. With a cooldown
    // of 0.5 that is 61 + 90 = 151 frames.
    for (int i = 0; i < 61 + int(std::ceil(3 * cd * 60)); ++i) {
        Step(1);
        if (tower.lastAttackTime() != last) {
            // The first shot has no earlier one to measure from, so gaps are checked from the
            // second shot on.
            if (shots > 0) {
                EXPECT_GE(tower.lastAttackTime() - last, cd - 1e-3f);
            }
            last = tower.lastAttackTime();
            ++shots;
        }
    }
    EXPECT_EQ(tower.CurTowerState, TowerState::Attack);
    // One shot when the target is found and one for each of the three cooldowns make about four;
    // the bounds allow one either way for frame timing.
    EXPECT_GE(shots, 3);
    EXPECT_LE(shots, 5);
    raptor.Dead();
    // The tower may have checked just before the death, so a whole period has to pass before the
    // target is sure to be dropped.
    Step(61);
    EXPECT_FALSE(tower.Target);
    EXPECT_EQ(tower.CurTowerState, TowerState::Idle);
}

// A target that walks out of range is dropped at the next check; that check does not search again (the
// search comes before the drop), so a new target is taken one check later.
TEST_F(Base, ATargetLeavingTheRangeIsDroppedAtTheNextCheckAndANewOneTakenAtTheCheckAfter) {
    TowerBuilding& tower = Built<TowerBuilding>("GunTower", far_);
    const float range = tower.CurTowerLevel()->AttackRange;
    const int period = static_cast<int>(tower.FlameUpdate);
    Quarn::Ai::QAIBase& first = Raptor(far_ + Vector3{4, 0, 0});
    first.MaxHealth = first.CurHealth = 1e6f;
    Step(period + 1);
    ASSERT_EQ(tower.Target.Get(), &first.gameObject());

    // The first target steps 2 beyond the range while the second stands well inside it, so the
    // tower has a replacement available at the very moment of the drop.
    const int left = Time::FrameCount();
    first.transform().SetPosition(far_ + Vector3{range + 2, 0, 0});
    Quarn::Ai::QAIBase& second = Raptor(far_ + Vector3{0, 0, -5});
    second.MaxHealth = second.CurHealth = 1e6f;
    int dropped = -1, taken = -1;
    // The drop takes up to one period and the new target exactly one more, so three periods leave
    // one to spare. Frames are stepped singly to record each event's own frame.
    for (int i = 0; i < 3 * period && taken < 0; ++i) {
        Step(1);
        if (dropped < 0 && tower.Target.Get() != &first.gameObject()) {
            dropped = Time::FrameCount();
            EXPECT_EQ(tower.Target.Get(), nullptr) << "no search on the frame of the drop";
        } else if (dropped >= 0 && tower.Target) {
            taken = Time::FrameCount();
        }
    }
    ASSERT_GE(dropped, 0);
    EXPECT_LE(dropped - left, period);
    ASSERT_GE(taken, 0);
    EXPECT_EQ(tower.Target.Get(), &second.gameObject());
    // With a period of 60, a drop on frame 100 means the new target on frame 160 exactly.
    EXPECT_EQ(taken - dropped, period);
}

// A laser tower hits at once for its attack cut to a whole number, draws both beams from its muzzle to the
// target, and shows its firing effect exactly while it has a target.
TEST_F(Base, ALaserTowerHitsAtOnceAlongTwoBeamsAndGlowsOnlyWhileItAttacks) {
    auto& laser = Built<LaserTowerBuilding>("LaserTower", far_);
    const TowerBuildingLevel& T = *laser.CurTowerLevel();
    const int period = static_cast<int>(laser.FlameUpdate);
    GameObject* glow = laser.LaserFireVfx.Get();
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(laser.Line1.Get(), nullptr);
    ASSERT_NE(laser.Line2.Get(), nullptr);
    // A full period without enemies, so the tower has searched and found nothing before its effect
    // is checked.
    Step(period + 1);
    EXPECT_FALSE(glow->activeSelf()) << "no target, no beam";

    Quarn::Ai::QAIBase& raptor = Raptor(far_ + Vector3{5, 0, 2});
    raptor.MaxHealth = raptor.CurHealth = 1e6f;
    const float full = raptor.CurHealth;
    const float before = laser.lastAttackTime();
    // Stops on the very frame of the first shot, so that the damage measured below is that of a
    // single hit.
    for (int i = 0; i <= period && laser.lastAttackTime() == before; ++i) Step(1);
    ASSERT_EQ(laser.Target.Get(), &raptor.gameObject());
    ASSERT_NE(laser.lastAttackTime(), before) << "the first shot comes as soon as the target is found";
    // An attack of 12.7 would take 12. Whole numbers near a million are exact in a float, so the
    // difference loses nothing.
    EXPECT_FLOAT_EQ(full - raptor.CurHealth, std::trunc(T.Attack));
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(laser.CurTowerState, TowerState::Attack);
    const Vector3 muzzle = laser.ProjectionPoint->transform().position();
    const Vector3 aim = raptor.transform().position() + laser.LookAtOffest;
    // Point 1 of each line is the muzzle end and point 0 the target end, the latter raised by the
    // same offset the tower aims with.
    for (const LineRenderer* beam : {laser.Line1.Get(), laser.Line2.Get()}) {
        EXPECT_LT(Vector3::Distance(beam->GetPosition(1), muzzle), 1e-3f);
        EXPECT_LT(Vector3::Distance(beam->GetPosition(0), aim), 1e-3f);
    }

    raptor.Dead();
    Step(period + 1);
    EXPECT_EQ(laser.Target.Get(), nullptr);
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(laser.CurTowerState, TowerState::Idle);
}

TEST_F(Base, AnIdleTowerSweepsItsTurretAndTurnsItToATarget) {
    TowerBuilding& tower = Built<TowerBuilding>("GunTower", far_);
    Transform& turret = tower.RotateTower->transform();
    // A few frames let the sweep get going before the first angle is taken.
    Step(10);
    const float a = turret.localEulerAngles().y;
    RunFor(1);
    EXPECT_GT(std::fabs(turret.localEulerAngles().y - a), 10.0f) << "scanning";
    Quarn::Ai::QAIBase& raptor = Raptor(far_ + Vector3{0, 0, -6});
    raptor.MaxHealth = raptor.CurHealth = 1e6f;
    // Covers up to one search period before the raptor is noticed, plus the time to turn.
    RunFor(1.1f);
    ASSERT_EQ(tower.Target.Get(), &raptor.gameObject());
    const Vector3 facing = turret.forward();
    // The raptor stands towards negative z; -0.9 accepts a turret within about 26 degrees of it.
    EXPECT_LT(facing.z, -0.9f);
}

TEST_F(Base, AnAreaShellDealsTheReducedDamageToTheTargetAndEveryoneAround) {
    TowerBuilding& cannon = Built<TowerBuilding>("CannonTower", far_);
    const TowerBuildingLevel& T = *cannon.CurTowerLevel();
    // The expected damage rests on these two values, 40 * 0.5 = 20, so a change in the data stops
    // the test here instead of failing further down.
    ASSERT_EQ(T.Attack, 40);
    ASSERT_EQ(T.RangeAttackPercentage, 0.5f);
    // The second raptor stands about 1.1 from the target, inside the blast, and the third 9 away,
    // outside it.
    Quarn::Ai::QAIBase& target = Raptor(far_ + Vector3{8, 0, 0});
    Quarn::Ai::QAIBase& near = Raptor(far_ + Vector3{8.5f, 0, 1});
    Quarn::Ai::QAIBase& away = Raptor(far_ + Vector3{8, 0, 9});
    cannon.SetEnabled(false); // one shell, fired by hand
    Step(1);
    const float t0 = target.CurHealth, n0 = near.CurHealth, a0 = away.CurHealth;
    engine::ObjectPool* shells = Quarn::Manager::PoolManager::Instace->GetPoolgByName(T.ProjectilesName);
    GameObject* shell = shells->Spawn(far_ + Vector3{0, 2, 0}, Quaternion::Identity(), nullptr);
    auto* p = shell->GetComponentInChildren<Projectiles>(true);
    ASSERT_TRUE(p && p->IsRangeDamage);
    p->StartFly(&target.gameObject(), &cannon.gameObject());
    RunFor(3);
    EXPECT_FALSE(p->flying());
    // The target takes the reduced 20 like its neighbour: neither the full 40 nor both amounts
    // added together.
    EXPECT_EQ(t0 - target.CurHealth, 20);
    EXPECT_EQ(n0 - near.CurHealth, 20);
    EXPECT_EQ(a0, away.CurHealth);
}

TEST_F(Base, AProjectileLeavesAtMostFortyTwoDegreesUp) {
    TowerBuilding& cannon = Built<TowerBuilding>("CannonTower", far_);
    cannon.SetEnabled(false);
    Quarn::Ai::QAIBase& target = Raptor(far_ + Vector3{20, 0, 0});
    engine::ObjectPool* shells = Quarn::Manager::PoolManager::Instace->GetPoolgByName("CannonShell");
    GameObject* shell = shells->Spawn(far_, Quaternion::Identity(), nullptr);
    auto* p = shell->GetComponentInChildren<Projectiles>(true);
    p->Offest = {};
    // Asks for 60 degrees, above the limit, so the 42 measured below can come only from the clamp.
    p->angleStandard = 60;
    p->StartFly(&target.gameObject(), &cannon.gameObject());
    const Vector3 f = shell->transform().forward();
    // The forward vector has length 1, so the arcsine of its height is the launch elevation, here
    // turned from radians into degrees.
    EXPECT_NEAR(std::asin(f.y) * 57.29578f, 42, 0.5f);
}

TEST_F(Base, ShellsInFlightSurviveTheirTargetAndTheirTowerGoingAway) {
    TowerBuilding& cannon = Built<TowerBuilding>("CannonTower", far_);
    cannon.SetEnabled(false);
    Quarn::Ai::QAIBase& pooled = Raptor(far_ + Vector3{10, 0, 0});
    Quarn::Ai::QAIBase& destroyed = Raptor(far_ + Vector3{0, 0, 10});
    engine::ObjectPool* shells = Quarn::Manager::PoolManager::Instace->GetPoolgByName("CannonShell");
    std::vector<Projectiles*> flying;
    // Two shells fly at a raptor that will be deactivated, and one at a raptor that will be
    // destroyed, so both ways of losing a target are covered.
    for (Quarn::Ai::QAIBase* target : {&pooled, &destroyed, &pooled}) {
        GameObject* shell = shells->Spawn(far_ + Vector3{0, 2, 0}, Quaternion::Identity(), nullptr);
        flying.push_back(shell->GetComponentInChildren<Projectiles>(true));
        flying.back()->StartFly(&target->gameObject(), &cannon.gameObject());
    }
    // A few frames put the shells in the air before their targets and their tower go away.
    Step(3);
    const float health = pooled.CurHealth;
    pooled.gameObject().SetActive(false);
    scene().Destroy(destroyed.gameObject());
    cannon.ReBackBuilding();
    RunFor(3);
    for (Projectiles* p : flying) EXPECT_FALSE(p->flying());
    // A deactivated target keeps its health: shells that still arrive must not hurt it.
    EXPECT_EQ(pooled.CurHealth, health);
}

TEST_F(Base, TheMedicalStationHealsItsRadiusAndStopsAtTheFirstOneAtFullHealth) {
    auto& medical = Built<MedicalBuildings>("MedicalStation", far_);
    medical.SecondRecoveryPer = 0.1f;
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    auto* vitals = player->GetComponent<Quarn::Controller::QCharacterController>();
    player->transform().SetPosition(far_ + Vector3{2, 0, 0});
    if (auto* shooter = player->GetComponentInChildren<Quarn::Controller::TDCharacterShooter>(true))
        shooter->SetEnabled(false);
    Quarn::Ai::QAIBase& friendA = Raptor(far_ + Vector3{-2, 0, 0});
    Step(1);
    // The raptor joins the player's side for this test; the next one leaves the faction alone and
    // widens RecoveryLayer instead.
    friendA.SwitchFaction(Quarn::Factions::Factions::Companion);
    friendA.MaxHealth = 200;
    friendA.CurHealth = 100;
    vitals->CurHealth = vitals->MaxHealth * 0.5f;
    // Lets the station's periodic search find both before the measurement starts. After that a
    // tenth of 200 is 20 a second, and neither gets near full health within the measured second.
    Step(61);
    const float agentBefore = friendA.CurHealth, playerBefore = vitals->CurHealth;
    RunFor(1);
    EXPECT_NEAR(friendA.CurHealth - agentBefore, 20, 0.7f);
    EXPECT_NEAR(vitals->CurHealth - playerBefore, vitals->MaxHealth * 0.1f, 0.7f);

    // The one listed first at full health stops the pass for everyone after it.
    vitals->CurHealth = vitals->MaxHealth * 0.5f;
    friendA.CurHealth = friendA.MaxHealth;
    // Refreshes the list by hand. Its order is not fixed, so the test reads who comes first and
    // expects the matching result.
    medical.RecoveryRayCheck();
    ASSERT_EQ(medical.checkColliders().size(), 2u);
    const bool agentFirst = medical.checkColliders()[0]->gameObject().GetComponent<Quarn::Ai::QAIBase>() != nullptr;
    const float p0 = vitals->CurHealth;
    // With the raptor first, its full health ends the pass before the player; with the player
    // first, the player is healed before the pass reaches the raptor.
    medical.Recovery();
    if (agentFirst)
        EXPECT_EQ(vitals->CurHealth, p0);
    else
        EXPECT_GT(vitals->CurHealth, p0);
}

// Two wounded agents listed behind one at full health (the ground and the station's own body, listed too, are
// skipped): the pass ends at the first agent, so nobody is healed that frame; once it is wounded too, all
// three are.
TEST_F(Base, AnAgentAtFullHealthListedFirstStopsTheHealingOfThoseAfterIt) {
    auto& medical = Built<MedicalBuildings>("MedicalStation", far_);
    medical.RecoveryLayer = LayerMask::All();
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    // Moved 40 away, so that the raptors are the sole creatures the station can list.
    player->transform().SetPosition(far_ + Vector3{0, 0, 40});
    for (float x : {-2.0f, 0.0f, 2.0f}) Raptor(far_ + Vector3{x, 0, 3});
    Step(1);
    medical.RecoveryRayCheck();
    std::vector<Quarn::Ai::QAIBase*> listed;
    for (const auto& c : medical.checkColliders())
        if (auto* agent = c->gameObject().GetComponent<Quarn::Ai::QAIBase>()) listed.push_back(agent);
    ASSERT_EQ(listed.size(), 3u);
    for (Quarn::Ai::QAIBase* agent : listed) {
        agent->MaxHealth = 200;
        // Full health goes to whichever raptor the station listed first, since the spawn order
        // need not be the list order.
        agent->CurHealth = agent == listed[0] ? 200 : 100;
    }
    // Recovery works on the list left by the last RecoveryRayCheck, so the order found above still
    // holds for both calls.
    medical.Recovery();
    EXPECT_EQ(listed[1]->CurHealth, 100);
    EXPECT_EQ(listed[2]->CurHealth, 100);
    listed[0]->CurHealth = 100;
    medical.Recovery();
    for (Quarn::Ai::QAIBase* agent : listed) EXPECT_GT(agent->CurHealth, 100);
}

TEST_F(Base, ResourceBuildingsProduceEverySecondOnceForALongFrame) {
    auto& mine = Built<ResourceBuilding>("GoldMine", far_);
    const int per = mine.CurrentLevel().ProduceGold;
    ASSERT_GT(per, 0);
    const float gold = stocks().PlayeGold;
    // Three whole seconds, plus 0.05 so that rounding in the frame times cannot lose the third
    // one.
    RunFor(3.05f);
    EXPECT_EQ(stocks().PlayeGold, gold + float(3 * per));
    const float before = stocks().PlayeGold;
    // A single frame of 1.7 seconds pays once. Each frame yields at most one payment, however much
    // time it covers.
    Step(1, 1.7f);
    EXPECT_EQ(stocks().PlayeGold, before + float(per));
    // Past the cap, then back under it with the next change.
    stocks().PlayeGold = 999998;
    // Production is added without the cap: a mine giving 5 would leave 1000003, and the small
    // change after it cuts the stock to 1000000. A float holds whole numbers of this size exactly.
    mine.AddResource();
    EXPECT_EQ(stocks().PlayeGold, 999998 + per);
    stocks().ChangeResource(Quarn::Manager::ResourceManager::ResourceType::Gold, 0.5f);
    EXPECT_EQ(stocks().PlayeGold, 1000000);
}

// A station or a mine handed out again by its pool is a new building: the station heals nobody it found
// where it stood before, and the mine counts its first second from its new placement.
TEST_F(Base, AStationOrAMineHandedOutAgainStartsItsWorkAnew) {
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    auto* vitals = player->GetComponent<Quarn::Controller::QCharacterController>();
    if (auto* shooter = player->GetComponentInChildren<Quarn::Controller::TDCharacterShooter>(true))
        shooter->SetEnabled(false);
    auto& medical = Built<MedicalBuildings>("MedicalStation", far_);
    player->transform().SetPosition(far_ + Vector3{2, 0, 0});
    medical.RecoveryRayCheck();
    // The player must be in the list when the station is destroyed; otherwise the check after the
    // rebuild would prove nothing.
    ASSERT_FALSE(medical.checkColliders().empty());
    medical.DmageBuilding(1e6f);
    auto& again = Built<MedicalBuildings>("MedicalStation", far_ + Vector3{0, 0, 30});
    ASSERT_EQ(&again, &medical) << "the pool hands out the same copy";
    vitals->CurHealth = vitals->MaxHealth * 0.5f;
    // Called without a new search, so a list left over from the old spot would still contain the
    // player and heal them.
    again.Recovery();
    EXPECT_EQ(vitals->CurHealth, vitals->MaxHealth * 0.5f) << "healed from where the station no longer stands";

    auto& mine = Built<ResourceBuilding>("GoldMine", far_ + Vector3{0, 0, -10});
    // Leaves 0.6 seconds on the mine's clock. Were that kept, another 0.6 after the rebuild would
    // reach 1.2 and pay too early.
    Step(1, 0.6f);
    mine.ReBackBuilding();
    auto& rebuilt = Built<ResourceBuilding>("GoldMine", far_ + Vector3{0, 0, -10});
    ASSERT_EQ(&rebuilt, &mine);
    const float gold = stocks().PlayeGold;
    Step(1, 0.6f);
    EXPECT_EQ(stocks().PlayeGold, gold) << "0.6 s after its placement the mine has produced nothing yet";
    Step(1, 0.6f);
    // Now 1.2 seconds have passed since the new placement, so the first payment is due.
    EXPECT_EQ(stocks().PlayeGold, gold + float(rebuilt.CurrentLevel().ProduceGold));
}

TEST_F(Base, TheStoreTradesAtItsRatesAndRefusesWithATipEachTime) {
    Building& store = Built<Building>("GroceryStore", far_);
    auto* rates = store.gameObject().GetComponent<GroceryStoreBuilding>();
    ASSERT_NE(rates, nullptr);
    auto& panel = Create("StorePanel").AddComponent<Quarn::Ui::GroceryStoreUi>();
    panel.UpdateUi(*rates);
    // Exactly the price of one trade in gold, so the first trade leaves 0 and the next ones are
    // refused. Wood starts 10 below the 100000 it must end at.
    SetStocks(rates->WoodExchange.x, 99990, 0);
    panel.ExchangeWood();
    EXPECT_EQ(stocks().PlayeGold, 0);
    EXPECT_EQ(stocks().PlayeWood, 100000);
    const int tips = TipCount();
    panel.ExchangeWood();
    panel.ExchangeWood();
    // Two refusals in a row show the same text, but each must count as a tip of its own.
    EXPECT_EQ(TipCount(), tips + 2);
    EXPECT_EQ(LastTip(), "金币不足以交换木材！");
    EXPECT_EQ(stocks().PlayeWood, 100000);
    // One wood short of the price, the nearest amount that is still refused.
    SetStocks(0, rates->GoldExchange.x - 1, 0);
    panel.ExchangeGold();
    EXPECT_EQ(LastTip(), "木材不足交换金币！");
    SetStocks(0, rates->GoldExchange.x, 0);
    // For this trade x is the wood paid and y the gold received, so having exactly x is enough.
    panel.ExchangeGold();
    EXPECT_EQ(stocks().PlayeGold, rates->GoldExchange.y);
    EXPECT_EQ(stocks().PlayeWood, 0);
}

// The gains of a mine and of a trade pop the HUD's floating label with the resource's icon.
TEST_F(Base, AMinesAndATradesGainsPopTheirLabelWithTheResourcesIcon) {
    Quarn::Ui::ResourceUiManager* labels = Quarn::Ui::ResourceUiManager::Instance;
    ASSERT_NE(labels, nullptr);
    // Returns the icon of a visible label whose text matches exactly, or null when there is no
    // such label or it has no image.
    auto shown = [&](const std::string& text) -> const Sprite* {
        for (Quarn::Ui::ResourceTolipUI* label : labels->gameObject().GetComponentsInChildren<Quarn::Ui::ResourceTolipUI>(false))
            if (label->gameObject().activeInHierarchy() && label->text && label->text->text() == text)
                return label->image ? label->image->sprite() : nullptr;
        return nullptr;
    };
    auto& mine = Built<ResourceBuilding>("GoldMine", far_);
    std::string gold = "+";
    gold += std::to_string(mine.CurrentLevel().ProduceGold);
    // No such label may be showing yet, or the check after AddResource could find an old one.
    ASSERT_EQ(shown(gold), nullptr);
    mine.AddResource();
    // Without this, a missing icon would equal the null that shown returns when it finds no label,
    // and the next check would pass.
    ASSERT_NE(labels->GoldSprite, nullptr);
    EXPECT_EQ(shown(gold), labels->GoldSprite);

    Building& store = Built<Building>("GroceryStore", far_ + Vector3{0, 0, 8});
    auto* rates = store.gameObject().GetComponent<GroceryStoreBuilding>();
    ASSERT_NE(rates, nullptr);
    auto& panel = Create("StorePanel").AddComponent<Quarn::Ui::GroceryStoreUi>();
    panel.UpdateUi(*rates);
    // Changed after UpdateUi, so the panel has to read the store's rates at the time of the trade.
    // A gain of 2.5 also checks that the label keeps the fraction.
    rates->WoodExchange = {10, 2.5f};
    panel.ExchangeWood();
    ASSERT_NE(labels->WoodSprite, nullptr);
    EXPECT_EQ(shown("+2.5"), labels->WoodSprite);
}

TEST_F(Base, NodesOnTheMapGiveWhatTheyHoldAndTheWatcherNoticesThePlayer) {
    auto nodes = scene().FindObjectsOfType<Quarn::Resource::GatherResource>();
    ASSERT_GE(nodes.size(), 2u);
    Quarn::Resource::GatherResource& node = *nodes[0];
    node.CurResource = 25;
    EXPECT_EQ(node.Gather(10), 10);
    EXPECT_EQ(node.CurResource, 15);
    // Asking for more than is left empties the node and returns 0, not the 15 that it still held.
    EXPECT_EQ(node.Gather(30), 0);
    EXPECT_EQ(node.CurResource, 0);

    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    player->transform().SetPosition(node.transform().position());
    Step(3);
    // The watcher's notice is visible to the test only as this log line.
    EXPECT_TRUE(log.Contains("进入资源"));
}

TEST_F(Base, AGateOpensWhileSomethingStandsInItAndTheFirstToLeaveClosesIt) {
    Building& gate = Built<Building>("Gate", far_);
    auto* door = gate.gameObject().GetComponentInChildren<DoorAutoOpen>();
    ASSERT_NE(door, nullptr);
    Animator* animator = door->animator.Get();
    ASSERT_NE(animator, nullptr);
    // Any collider will do, because the trigger methods are called directly instead of through
    // physics.
    Collider* someone = scene().FindObjectOfType<Collider>();
    Transform* leaf = door->transform().Find("Model/LeafL");
    ASSERT_NE(leaf, nullptr);
    const float closed = leaf->localPosition().x;
    // Entered twice and left once: the door keeps no count of who is inside, so a single exit
    // closes it.
    door->OnTriggerEnter(*someone);
    door->OnTriggerEnter(*someone);
    EXPECT_TRUE(animator->GetBool("Open"));
    // At 60 frames a second this is 0.75 seconds, time for the leaves to slide before their
    // position is read.
    Step(45);
    EXPECT_LT(leaf->localPosition().x, closed - 1.0f) << "the leaves slide open";
    door->OnTriggerExit(*someone);
    EXPECT_FALSE(animator->GetBool("Open"));
    Step(45);
    EXPECT_NEAR(leaf->localPosition().x, closed, 0.05f);
    // A gate that is not live (a preview) keeps its door as it is.
    gate.ActiveTower = false;
    door->OnTriggerEnter(*someone);
    EXPECT_FALSE(animator->GetBool("Open"));
}

// In the level: the player walking into the gate's doorway opens its door through the doorway's trigger,
// walking off closes it, and with nobody there it stays shut.
TEST_F(Base, TheGateOpensForThePlayerInItsDoorwayAndClosesWhenTheyWalkOff) {
    Building& gate = Built<Building>("Gate", far_);
    auto* door = gate.gameObject().GetComponentInChildren<DoorAutoOpen>();
    ASSERT_NE(door, nullptr);
    Animator* animator = door->animator.Get();
    ASSERT_NE(animator, nullptr);
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    player->transform().SetPosition(far_ + Vector3{0, 0, 10});
    Step(5);
    EXPECT_FALSE(animator->GetBool("Open")) << "nobody in the doorway";
    // Inside the doorway's trigger but off its centre. A few steps let physics report the overlap
    // to the door.
    player->transform().SetPosition(far_ + Vector3{0, 0, 1.2f});
    Step(3);
    EXPECT_TRUE(animator->GetBool("Open"));
    player->transform().SetPosition(far_ + Vector3{0, 0, 10});
    Step(3);
    EXPECT_FALSE(animator->GetBool("Open"));
}

TEST_F(Base, AWallDroppedByAnotherSnapsToItsLeftMarkerOnATie) {
    auto& first = Built<BuildingWall>("Wall", far_);
    auto& second = Built<BuildingWall>("Wall", far_ + Vector3{0, 0, 12});
    // Takes the second wall out of service before it is moved, as a piece that is still being
    // placed.
    second.UnActiveBuilding();
    // Straight above the first wall: both of its markers are at the same summed distance.
    Building::PlaceAt(second, far_ + Vector3{0, 0, 1.5f}, {});
    const Vector3 anchor = first.LeftPointer->transform().position();
    const float toLeft = Vector3::Distance(second.LeftPointer->transform().position(), anchor);
    const float toRight = Vector3::Distance(second.RightPointer->transform().position(), anchor);
    // Either end of the second wall may be the one that joins, so the nearer of the two is
    // compared with the first wall's left marker.
    EXPECT_LT(std::min(toLeft, toRight), 0.3f);
}

TEST_F(Base, TheBarricadeShowsTheModelOfItsLevel) {
    auto& wall = Built<ContinueUpLevelBuilding>("Barricade", far_);
    ASSERT_GE(wall.continueUpLevelBuildings.size(), 3u);
    // Gives the index of the last active model, or -1 when none is active.
    auto shown = [&] {
        int index = -1;
        for (size_t i = 0; i < wall.continueUpLevelBuildings.size(); ++i)
            if (wall.continueUpLevelBuildings[i].Build->activeSelf()) index = int(i);
        return index;
    };
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(wall.UpLevelBuilding());
    EXPECT_EQ(shown(), 1);
    SetStocks(0, 0, 0);
    // The call returns true even though the upgrade is refused for lack of resources. The tip and
    // the unchanged model are what tell the two apart.
    EXPECT_TRUE(wall.UpLevelBuilding());
    EXPECT_EQ(LastTip(), "资源不足升级！");
    EXPECT_EQ(shown(), 1);
}

// Entries are handled one after another, each hiding its model and showing it again when its name is the
// level's: a model named twice follows its last entry, every entry of the level's name is shown, and a
// model no entry names is left as it is.
TEST_F(Base, EachBarricadeVariantIsHiddenThenShownInTheOrderOfTheList) {
    auto& wall = Built<ContinueUpLevelBuilding>("Barricade", far_);
    // An entry matches through the pool name of the level just reached, here level 1.
    const std::string level1 = wall.CurBuildingData->buildingLevels[1].PoolName;
    GameObject& a = Create("VariantA");
    GameObject& b = Create("VariantB");
    // In the first case the level's entry hides and shows A, then the other entry hides it again,
    // so A ends hidden. B is not named there and stays as it was, shown.
    struct {
        const char* what;
        std::vector<ContinueUpLevelBuildings> variants;
        bool aShown, bShown;
    } cases[] = {
        {"a model named for the level, then for another", {{level1, &a}, {"Other", &a}}, false, true},
        {"a model named for another, then for the level", {{"Other", &a}, {level1, &a}}, true, true},
        {"two entries of the level's name", {{level1, &a}, {"Other", &b}, {level1, &b}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to level 0, so that each case upgrades to level 1 and matches the same name.
        wall.CurLevel = 0;
        wall.continueUpLevelBuildings = c.variants;
        // Both start visible, so a hidden model at the end was hidden by the list.
        a.SetActive(true);
        b.SetActive(true);
        EXPECT_TRUE(wall.UpLevelBuilding());
        EXPECT_EQ(a.activeSelf(), c.aShown);
        EXPECT_EQ(b.activeSelf(), c.bShown);
    }
    wall.continueUpLevelBuildings.clear();
    EXPECT_FALSE(wall.UpLevelBuilding()) << "no variants: false whatever the upgrade did";
}

} // namespace
