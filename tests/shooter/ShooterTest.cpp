/*
 * Plays short fights in a stepped test scene, where a player's gun fires by itself at agents and
 * can be traded at a pickup. The base fixture registers templates, then builds the pools over them
 * and a player; tests place agents, step frames and read back health, targets, shot times and
 * damage labels. Pool names, the enemy layer and the gun records tie the parts together, so a
 * change to one must be made wherever it is used. Two derived fixtures add the change panel, HUD
 * and pickup, and then a player body that can touch the pickup.
 */
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPool.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/CharacterMotor.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/GunDB.h"
#include "game/Loots/TDWeaponLoot.h"
#include "game/Manager/CombatTextManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Projectile/Projectiles.h"
#include "game/Ui/CombatText.h"
#include "game/Ui/TDAutoShooterUi.h"
#include "game/Ui/TDChangeWeaponUI.h"
#include "tests/support/SceneFixture.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using Quarn::Ai::AiState;
using Quarn::Ai::QAIBase;
using Quarn::Building::Projectiles;
using Quarn::Controller::CharacterMotor;
using Quarn::Controller::TDCharacterShooter;
using Quarn::Item::GunDB;

namespace {

// Agents sit on this layer, and both the shooter's search mask and the projectile's area mask are
// built from it. If one of them used another layer, agents would no longer be found or hit.
constexpr int kEnemy = 9;

// The pool name must equal the name of the "Shots" object made in the fixture. Area fields are not
// touched here, so only a gun that sets them afterwards deals area damage on purpose.
void SetGun(GunDB& g, const char* name, float damage, float shootSpeed, float range) {
    g.ItemName = name;
    g.Damage = damage;
    g.ShootSpeed = shootSpeed;
    g.GunRange = range;
    g.BulletPoolName = "Shots";
}

// A player with a shooter, the projectile and combat-text pools, and agents to shoot at.
class ShooterTest : public testing_support::SceneFixture {
protected:
    // The shooter and the pickup hold pointers to these records, so the tests follow a trade by
    // comparing addresses.
    GunDB pistol, rifle, shotgun;
    Quarn::Manager::GameManager* game = nullptr;
    Quarn::Manager::PoolManager* pools = nullptr;
    GameObject* playerObject = nullptr;
    CharacterMotor* motor = nullptr;
    TDCharacterShooter* shooter = nullptr;
    ObjectPool* shots = nullptr;
    ObjectPool* texts = nullptr;

    // Order matters: the templates are registered first, because the pools look them up by name
    // and dereference the result.
    ShooterTest() {
        SetGun(pistol, "P92 手枪", 20, 0.5f, 15);
        SetGun(rifle, "AK-47 突击步枪", 28, 0.2f, 16);
        SetGun(shotgun, "S686 霰弹枪", 30, 1.0f, 15);
        // The share for others nearby is 30 * 0.25 = 7.5, which the area test sees as 7 health
        // lost and a "-7" label.
        shotgun.IsRangeDamage = true;
        shotgun.RangeDamagePercent = 0.25f;
        shotgun.RangeDamageRadius = 3;

        scene().Templates().Add("Shot", [](Scene& s) -> GameObject& {
            GameObject& go = s.CreateObject("Shot");
            auto& p = go.AddComponent<Projectiles>();
            p.speed = 40;
            p.angleStandard = 30;
            p.RangeDamageLayer = LayerMask::Of(kEnemy);
            return go;
        });
        scene().Templates().Add("Label", [](Scene& s) -> GameObject& {
            GameObject& go = s.CreateObject("Label");
            auto& text = go.AddComponent<Text>();
            go.AddComponent<Quarn::Ui::CombatText>().Text = &text;
            return go;
        });
        // Lives until the constructor ends, so it spans the managers, pools and player together
        // with the fields assigned after each AddComponent.
        Scene::BuildScope scope(scene());
        GameObject& managers = Create("GameManager");
        game = &managers.AddComponent<Quarn::Manager::GameManager>();
        managers.AddComponent<Quarn::Manager::CombatTextManager>().PoolName = "CombatText";
        GameObject& poolRoot = Create("PoolManager");
        // Pools are found by object name: "Shots" matches the guns' BulletPoolName and
        // "CombatText" below matches the text manager's PoolName. Both hang under the root before
        // PoolManager is added to it.
        shots = &Create("Shots", &poolRoot.transform()).AddComponent<ObjectPool>();
        shots->Configure(*scene().Templates().Find("Shot"), 64);
        texts = &Create("CombatText", &poolRoot.transform()).AddComponent<ObjectPool>();
        texts->Configure(*scene().Templates().Find("Label"), 64);
        pools = &poolRoot.AddComponent<Quarn::Manager::PoolManager>();

        playerObject = &Create("Player");
        playerObject->SetTag("Player");
        motor = &playerObject->AddComponent<CharacterMotor>();
        motor->ActiveController = true;
        shooter = &playerObject->AddComponent<TDCharacterShooter>();
        shooter->EnemyLayer = LayerMask::Of(kEnemy);
        // Target checks fall on frames whose number is a multiple of this value. At 1 every frame
        // checks, so tests need only a step or two; the dead-target test raises it to 60 to make
        // the rhythm visible.
        shooter->FlameUpdate = 1;
        shooter->CurGun = &pistol;
        game->Player = playerObject;
    }

    // An agent needs the enemy layer, a collider and a QAIBase to count as a target. The long
    // DeadHideTime keeps a killed agent in the scene for checks made after its death.
    QAIBase& Agent(Vector3 at, float health = 100) {
        GameObject& go = Create("Agent");
        go.SetLayer(kEnemy);
        go.transform().SetPosition(at);
        go.AddComponent<SphereCollider>().SetRadius(0.4f);
        auto& ai = go.AddComponent<QAIBase>();
        ai.MaxHealth = health;
        ai.CurHealth = health;
        ai.DeadHideTime = 100;
        return ai;
    }

    // The name filter keeps the HUD and panel texts of the derived fixture out, since those
    // objects are called "Name". The order of the result is not promised, so a test with several
    // labels sorts them.
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> out;
        for (Text* t : scene().FindObjectsOfType<Text>())
            if (t->gameObject().name() == "Label") out.push_back(t->text());
        return out;
    }
};

// Distances are 5, 3 and 3. The tie goes to the agent created earlier, so a search that replaced
// its best on an equal distance would return the second one.
TEST_F(ShooterTest, NearestWinsAndTheFirstListedOfTwoEquallyNearOnes) {
    QAIBase& far = Agent({5, 0, 0});
    QAIBase& first = Agent({0, 0, 3});
    QAIBase& second = Agent({-3, 0, 0});
    Step();
    EXPECT_EQ(shooter->CheckEnemy(), &first);
    (void)far;
    (void)second;
}

// The scripted value 1 is an index counted from zero in creation order, which is the middle agent.
TEST_F(ShooterTest, RandomModeTakesTheScriptedIndex) {
    Agent({5, 0, 0});
    QAIBase& b = Agent({0, 0, 3});
    Agent({-3, 0, 0});
    Step();
    shooter->targetCheckMode = Quarn::Ai::TargetCheckMode::Random;
    Random::Script({1});
    EXPECT_EQ(shooter->CheckEnemy(), &b);
}

// The rock is on the enemy layer and nearer than the agent, 2 against 6, but has no QAIBase. The
// search must pass over it and stay switched on, so that an agent arriving later is still picked
// up.
TEST_F(ShooterTest, ColliderWithoutAgentIsNoTargetAndTheSearchGoesOn) {
    GameObject& rock = Create("Rock");
    rock.SetLayer(kEnemy);
    rock.transform().SetPosition({2, 0, 0});
    rock.AddComponent<SphereCollider>();
    Step(3);
    EXPECT_FALSE(shooter->CurTarget);
    EXPECT_TRUE(shooter->ReSearchTarget);
    QAIBase& agent = Agent({6, 0, 0});
    Step(2);
    EXPECT_EQ(shooter->CurTarget.Get(), &agent);
}

// With a check every 60 frames, an agent killed at frame 65 is dropped at 120 and the next one is
// found at 180. Dropping and searching never share a check.
TEST_F(ShooterTest, DeadTargetDroppedAtTheNextCheckFrameAndTheNextSearchOneCheckLater) {
    shooter->FlameUpdate = 60;
    QAIBase& target = Agent({4, 0, 0});
    QAIBase& other = Agent({0, 0, 8});
    while (!shooter->CurTarget)
        Step();
    ASSERT_EQ(shooter->CurTarget.Get(), &target);
    Step(5);
    target.BeAttack(nullptr, 1000);
    ASSERT_EQ(target.CurAiState, AiState::Dead);

    // -1 means not seen yet. The drop has to be recorded before a target counts as found,
    // otherwise the old target, still held until the next check, would be taken for the new one.
    // The 200 frames cover the wait for one check plus another 60.
    int64_t droppedAt = -1, foundAt = -1;
    for (int i = 0; i < 200 && foundAt < 0; ++i) {
        Step();
        if (droppedAt < 0 && !shooter->CurTarget) droppedAt = Time::FrameCount();
        if (droppedAt >= 0 && shooter->CurTarget) foundAt = Time::FrameCount();
    }
    ASSERT_GE(droppedAt, 0);
    EXPECT_EQ(droppedAt % 60, 0);
    EXPECT_EQ(foundAt, droppedAt + 60);
    EXPECT_EQ(shooter->CurTarget.Get(), &other);
}

TEST_F(ShooterTest, TargetLeavingTheRangeIsDropped) {
    QAIBase& target = Agent({4, 0, 0});
    Step(2);
    ASSERT_EQ(shooter->CurTarget.Get(), &target);
    // The pistol reaches 15, so at 40 the living target is out of range and the search is switched
    // on again.
    target.transform().SetPosition({40, 0, 0});
    Step();
    EXPECT_FALSE(shooter->CurTarget);
    EXPECT_TRUE(shooter->ReSearchTarget);
}

TEST_F(ShooterTest, ShotsNeverComeFasterThanTheShotIntervalAtAnyFrameRate) {
    // Each round starts its own clock: no target, the search on, and the last shot set to the
    // present, so the first shot also has to wait out the interval. The huge health keeps the
    // target alive for the whole six seconds.
    for (float dt : {1.0f / 60, 1.0f / 24, 0.3f}) {
        const double start = Time::GameTime();
        QAIBase& target = Agent({6, 0, 0}, 1e9f);
        shooter->CurTarget = nullptr;
        shooter->ReSearchTarget = true;
        shooter->LastFireTime = static_cast<float>(start);
        std::vector<float> times;
        float last = shooter->LastFireTime;
        while (Time::GameTime() < start + 6) {
            Step(1, dt);
            // A changed LastFireTime counts as a shot. The assignment inside the call both stores
            // the time and makes it the value to compare with in the next frame.
            if (shooter->LastFireTime != last) times.push_back(last = shooter->LastFireTime);
        }
        // Makes sure the loop below has gaps to compare; its 1e-4 allows for float rounding. The
        // last check grants every shot one frame of delay: at a frame time of 0.3 that is 5.5 /
        // 0.8 = 6.875, cut to 6 shots.
        ASSERT_GE(times.size(), 5u) << dt;
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], 0.5f - 1e-4f) << dt;
        // Never slower than one frame late either.
        EXPECT_GE(times.size(), static_cast<size_t>(5.5f / (0.5f + dt))) << dt;
        // Takes this round's agent out, so that the next round shoots only at its own.
        target.gameObject().SetActive(false);
    }
}

// The switch stops the search as well as the firing: no target is taken and no projectile leaves
// the pool in a full second.
TEST_F(ShooterTest, NoShootingWhileTheMovementControllerIsOff) {
    Agent({4, 0, 0});
    motor->ActiveController = false;
    Step(60);
    EXPECT_FALSE(shooter->CurTarget);
    EXPECT_EQ(shots->Count(), 0);
}

TEST_F(ShooterTest, ADeadPlayersGunIsSilentAndFiresAgainAfterTheRevival) {
    QAIBase& target = Agent({4, 0, 0}, 1e6f);
    Step(40);
    ASSERT_EQ(shooter->CurTarget.Get(), &target);
    motor->isDead = true; // what the player's death does to its movement
    // The readings below must come after the last shot has landed, or a late hit would look like a
    // shot fired by the dead. At speed 40 the 4 metres take about 6 frames.
    Step(60); // shots in flight land
    const float lastShot = shooter->LastFireTime;
    const float health = target.CurHealth;
    // Three seconds would hold six pistol intervals, so an unchanged shot time and health show
    // that the gun is silent and not merely waiting.
    Step(180);
    EXPECT_EQ(shooter->LastFireTime, lastShot);
    EXPECT_EQ(target.CurHealth, health);
    EXPECT_FALSE(shooter->CurTarget);
    motor->isDead = false; // revived
    Step(60);
    EXPECT_EQ(shooter->CurTarget.Get(), &target);
    EXPECT_GT(shooter->LastFireTime, lastShot);
    Step(60);
    EXPECT_LT(target.CurHealth, health);
}

TEST_F(ShooterTest, ProjectileHitsForTheGunsDamageWithItsNumber) {
    QAIBase& target = Agent({8, 0, 0});
    Step(60);
    EXPECT_LT(target.CurHealth, 100);
    // How many shots land within the second is left open. A remainder of 0 shows that each took
    // the pistol's full 20.
    EXPECT_EQ(std::fmod(100 - target.CurHealth, 20.0f), 0);
    std::vector<std::string> labels = ShownTexts();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0], "-20");
}

TEST_F(ShooterTest, FractionalDamageIsTruncatedButShownInFull) {
    pistol.Damage = 12.5f;
    // Puts the last shot far in the past, so the gun fires as soon as it has a target instead of
    // waiting for the interval.
    shooter->LastFireTime = -10;
    QAIBase& target = Agent({3, 0, 0});
    Step(2);
    ASSERT_EQ(shots->Count(), 1);
    // Stops a second shot, which would spoil the exact numbers: 12.5 is cut to 12, leaving 100 -
    // 12 = 88, while the label keeps "-12.5".
    motor->ActiveController = false;
    Step(30);
    EXPECT_FLOAT_EQ(target.CurHealth, 88);
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0], "-12.5");
}

// Fires one shot at `target` and lets it land.
void FireOnce(TDCharacterShooter& shooter, QAIBase& target) {
    // The target is set directly, without a search. The shot itself flies during the frames the
    // caller steps afterwards.
    shooter.CurTarget = &target;
    shooter.AutoFire();
}

// The target loses the full 30. The agent beside it, about 1.4 metres off and so within the radius
// of 3, loses 7. The one 7 metres away loses nothing, and the crate, a collider without an agent,
// must not disturb the count.
TEST_F(ShooterTest, AreaGunHitsTheTargetInFullAndOthersNearbyWithTheShare) {
    shooter->CurGun = &shotgun;
    motor->ActiveController = false; // fire by hand only
    QAIBase& target = Agent({5, 0, 0});
    QAIBase& near = Agent({6, 0, 1});
    QAIBase& dead = Agent({5, 0, -1});
    QAIBase& away = Agent({12, 0, 0});
    // Dying this way leaves the health at 100, so an unchanged value afterwards shows that the
    // blast skips the dead.
    dead.Dead();
    GameObject& crate = Create("Crate");
    crate.SetLayer(kEnemy);
    crate.transform().SetPosition({4.5f, 0, 0});
    crate.AddComponent<SphereCollider>();
    Step();
    FireOnce(*shooter, target);
    Step(20);
    EXPECT_FLOAT_EQ(target.CurHealth, 70);
    EXPECT_FLOAT_EQ(near.CurHealth, 93);
    EXPECT_FLOAT_EQ(dead.CurHealth, 100);
    EXPECT_FLOAT_EQ(away.CurHealth, 100);
    std::vector<std::string> labels = ShownTexts();
    // Sorting compares text, not numbers, so "-30" comes before "-7".
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"-30", "-7"}));
    EXPECT_TRUE(log.Contains("是范围伤害"));
    EXPECT_TRUE(log.Contains("击中几个目标"));
}

TEST_F(ShooterTest, LaunchIsNeverSteeperThanTheCapAndTheArcFlattens) {
    shots->Configure(*scene().Templates().Find("Shot"), 4);
    GameObject* go = shots->Spawn({0, 0, 0}, Quaternion::Identity(), nullptr);
    auto* p = go->GetComponent<Projectiles>();
    // Set on this one projectile, leaving the template as it is. The 60 asks for more than the
    // cap, and the launch is expected to come out at 42.
    p->angleStandard = 60;
    p->speed = 10;
    QAIBase& target = Agent({0, 0, 20});
    Step();
    p->StartFly(&target.gameObject(), playerObject);
    Step();
    // The angle between the nose and the straight line to the target.
    auto lift = [&] {
        // Reads both positions anew on each call, so the same measure serves right after the
        // launch and later in the flight.
        const Vector3 toTarget = target.transform().position() - go->transform().position();
        return Vector3::Angle(go->transform().forward(), toTarget);
    };
    EXPECT_NEAR(lift(), 42, 0.5f);
    // At speed 10 these 80 frames cover about 13 of the 20 metres, so the shot is still in the air
    // and its nose has sunk towards the target without yet pointing straight at it.
    Step(80);
    ASSERT_TRUE(p->flying());
    const float later = lift();
    EXPECT_LT(later, 41);
    EXPECT_GT(later, 1);
}

TEST_F(ShooterTest, TargetDyingInFlightIsStillReachedButTakesNoDamage) {
    motor->ActiveController = false;
    QAIBase& target = Agent({10, 0, 0});
    Step();
    FireOnce(*shooter, target);
    ASSERT_EQ(shots->Count(), 1);
    auto* p = shots->gameObject().GetComponentInChildren<Projectiles>();
    ASSERT_TRUE(p->flying());
    // No frame has passed since the shot, so the death falls surely within the flight. The
    // projectile must still travel to the body, but neither health nor labels may change.
    target.Dead();
    const float healthAtDeath = target.CurHealth;
    Step(120);
    EXPECT_FALSE(p->flying());
    EXPECT_LT(Vector3::Distance(p->transform().position(), target.transform().position()), 0.5f);
    EXPECT_EQ(target.CurHealth, healthAtDeath);
    EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(ShooterTest, ProjectileFiredByNoShooterDealsNothing) {
    motor->ActiveController = false;
    QAIBase& target = Agent({3, 0, 0});
    // Has no TDCharacterShooter, so there is no gun to take the damage from, and the hit leaves
    // the agent at 100.
    GameObject& stranger = Create("Stranger");
    GameObject* go = shots->Spawn({0, 0, 0}, Quaternion::Identity(), nullptr);
    Step();
    go->GetComponent<Projectiles>()->StartFly(&target.gameObject(), &stranger);
    Step(60);
    EXPECT_FLOAT_EQ(target.CurHealth, 100);
}

// Adds a hidden panel, a HUD and a rifle pickup. The panel is not handed to the shooter here:
// tests that want the offer set tDChangeWeaponUI themselves, which leaves room for the case
// without one.
class ChangeWeaponTest : public ShooterTest {
protected:
    Quarn::Ui::TDChangeWeaponUI* panel = nullptr;
    Quarn::Loots::TDWeaponLoot* loot = nullptr;
    Quarn::Ui::TDAutoShooterUi* hud = nullptr;
    Text* hudName = nullptr;
    Image* hudIcon = nullptr;

    ChangeWeaponTest() {
        Scene::BuildScope scope(scene());
        GameObject& panelObject = Create("ChangeWeapon");
        panel = &panelObject.AddComponent<Quarn::Ui::TDChangeWeaponUI>();
        panel->WeaponName = &Create("Name", &panelObject.transform()).AddComponent<Text>();
        panelObject.SetActive(false);
        GameObject& hudObject = Create("AutoShooter");
        hud = &hudObject.AddComponent<Quarn::Ui::TDAutoShooterUi>();
        hudName = &Create("Name", &hudObject.transform()).AddComponent<Text>();
        hudIcon = &Create("Icon", &hudObject.transform()).AddComponent<Image>();
        hud->WeaponName = hudName;
        hud->WeaponIcon = hudIcon;
        // The HUD learns of a trade only through this event. Tests read its name right after the
        // trade without stepping, so the listener has to run within the call.
        shooter->ChangeWeaponEvent.AddListener([this] { hud->UpdateWeapon(); });

        GameObject& ground = Create("WeaponPickup");
        // Away from the player at the origin, so nothing is offered until a test walks there or
        // calls ShowChangeUi.
        ground.transform().SetPosition({20, 0, 0});
        ground.AddComponent<SphereCollider>();
        loot = &ground.AddComponent<Quarn::Loots::TDWeaponLoot>();
        loot->Tags = {"Player"};
        loot->pickupItems = {{&rifle, {1, 1}, 1}};
    }
};

TEST_F(ChangeWeaponTest, AcceptingTwiceTradesTheGunsBack) {
    shooter->tDChangeWeaponUI = panel;
    // The pickup chooses its current item during this frame; the trade needs it to be in place.
    Step();
    ASSERT_EQ(loot->CurPickupItem.itemDB, &rifle);
    shooter->ShowChangeUi(&rifle, loot);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel->CurWeapon, &rifle);

    // A trade swaps three things at once: the shooter's gun, the pickup's item and the gun on the
    // panel. The panel then offers the old gun, so the same call made again undoes everything.
    panel->ChangeWeapon();
    EXPECT_EQ(shooter->CurGun, &rifle);
    EXPECT_EQ(loot->CurPickupItem.itemDB, &pistol);
    EXPECT_EQ(loot->CurPickupItem.ItemAmount, 1);
    EXPECT_EQ(panel->CurWeapon, &pistol);
    EXPECT_EQ(hudName->text(), "AK-47 突击步枪");

    panel->ChangeWeapon();
    EXPECT_EQ(shooter->CurGun, &pistol);
    EXPECT_EQ(loot->CurPickupItem.itemDB, &rifle);
    EXPECT_EQ(panel->CurWeapon, &rifle);
    EXPECT_EQ(hudName->text(), "P92 手枪");
}

// With empty hands there is nothing to lay down in exchange, so the pickup keeps its rifle even
// though the shooter now has it.
TEST_F(ChangeWeaponTest, FirstGunIsTakenWithoutTakingItOffTheGround) {
    shooter->tDChangeWeaponUI = panel;
    shooter->CurGun = nullptr;
    Step();
    shooter->ShowChangeUi(&rifle, loot);
    panel->ChangeWeapon();
    EXPECT_EQ(shooter->CurGun, &rifle);
    EXPECT_EQ(loot->CurPickupItem.itemDB, &rifle);
}

// Counting the event shows that a refused record is not announced either, beyond leaving the gun
// alone.
TEST_F(ChangeWeaponTest, NonGunRecordChangesNothing) {
    Quarn::Item::WeaponDB knife;
    int raised = 0;
    shooter->ChangeWeaponEvent.AddListener([&] { ++raised; });
    shooter->ChangeWeapon(&knife);
    EXPECT_EQ(shooter->CurGun, &pistol);
    EXPECT_EQ(raised, 0);
}

TEST_F(ChangeWeaponTest, HudShowsTheGunOrNoWeapon) {
    Step();
    EXPECT_EQ(hudName->text(), "P92 手枪");
    EXPECT_EQ(hudIcon->color().a, 1);
    // Assigning the field raises no event, so the HUD has to be refreshed by hand. Without a gun
    // the icon is hidden through its alpha.
    shooter->CurGun = nullptr;
    hud->UpdateWeapon();
    EXPECT_EQ(hudName->text(), "无武器");
    EXPECT_EQ(hudIcon->color().a, 0);
}

// The player walks onto the pickup through the physics triggers.
class WalkOntoPickupTest : public ChangeWeaponTest {
protected:
    // The body and collider are added only here, so the other trade tests never touch the pickup
    // by accident. One frame passes at the origin first, so that the move is an entry; kinematic
    // means the body goes where its transform is put.
    void WalkOnto() {
        playerObject->AddComponent<Rigidbody>().isKinematic = true;
        playerObject->AddComponent<CapsuleCollider>();
        Step();
        playerObject->transform().SetPosition({20, 0, 0});
        Step(3);
    }
};

// The offer alone must not change the gun; that takes an accepted trade. Walking back out ends the
// offer without one.
TEST_F(WalkOntoPickupTest, WithAPanelTheGunIsOfferedAndLeavingHidesIt) {
    shooter->tDChangeWeaponUI = panel;
    WalkOnto();
    EXPECT_TRUE(loot->IsActive);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel->CurWeapon, &rifle);
    EXPECT_EQ(shooter->CurGun, &pistol);
    playerObject->transform().SetPosition({0, 0, 0});
    Step(3);
    EXPECT_FALSE(loot->IsActive);
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

// The pickup still becomes active, but with no panel set the shooter neither shows the offer nor
// takes the rifle unasked.
TEST_F(WalkOntoPickupTest, WithoutAPanelNothingIsShownOrChanged) {
    WalkOnto();
    EXPECT_TRUE(loot->IsActive);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(shooter->CurGun, &pistol);
    EXPECT_EQ(loot->CurPickupItem.itemDB, &rifle);
}

TEST_F(WalkOntoPickupTest, GettingIntoAVehicleInsideHidesTheOffer) {
    shooter->tDChangeWeaponUI = panel;
    WalkOnto();
    ASSERT_TRUE(panel->gameObject().activeSelf());
    // The player stays where it is, so no trigger exit occurs. The pickup has to notice the
    // switched-off controller by itself.
    motor->ActiveController = false;
    Step(2);
    EXPECT_FALSE(loot->IsActive);
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

} // namespace
