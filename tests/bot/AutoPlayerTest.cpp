// The autoplayer on the default level, driving the game only through the touches it feeds the input
// record on a 1280 × 720 screen.
#include "game/Bot/AutoPlayer.h"
#include "game/CanInteractive/Door.h"
#include "game/CanInteractive/LootBox.h"
#include "game/Ui/BoxUi.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/ProgressDetector.h"
#include "game/Ui/SlotParentUi.h"
#include "engine/ui/Text.h"
#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/RectTransform.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Manager/BuildingManager.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/Gun.h"
#include "game/Item/GunDB.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Level/LevelBuilder.h"
#include "game/Loots/TDWeaponLoot.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Projectile/Bullet.h"
#include "game/Resource/ResourceManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/TopDownInput/AimMobile.h"
#include "game/Ui/TDChangeWeaponUI.h"
#include "game/Vehicle/DrivableVehicle.h"
#include "game/Ui/ADRewardButton.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>

using namespace engine;
using Quarn::Ai::AiState;
using Quarn::Ai::QAIBase;
using Quarn::Bot::AutoPlayer;

namespace {

bool FingerDown(int finger) {
    for (const Touch& t : Input::touches())
        if (t.fingerId == finger && t.phase != TouchPhase::Ended) return true;
    return false;
}

// The default level without its waves, with the ground cleared of the scattered pickups and its crates
// searched, so that only what a test puts down is there. The autoplayer plays every frame.
class BotOnTheDefaultLevel : public testing_support::SceneFixture {
protected:
    BotOnTheDefaultLevel() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Input::Reset();
        {
            Scene::BuildScope scope(scene());
            Quarn::Level::BuildLevelFile(scene());
        }
        director = scene().FindObjectOfType<Quarn::Spawn::WaveDirector>();
        director->schedule.clear();
        testing_support::JumpAndLand(scene(), [this] { Step(); });
        // Half a second on the ground, as the parachute settles.
        Step(30);
        for (auto* loot : scene().FindObjectsOfType<Quarn::Loots::TDLoot>())
            loot->gameObject().SetActive(false);
        // The crates count as searched, and the boxes with authored contents are put away, so that the
        // bot walks to none unless a test says so.
        for (auto* crate : scene().FindObjectsOfType<Quarn::CanInteractive::Box>())
            if (dynamic_cast<Quarn::CanInteractive::LootBox*>(crate)) crate->Complete = true;
            else crate->gameObject().SetActive(false);
        player = Quarn::Manager::GameManager::Instance->Player.Get();
        vitals = player->GetComponent<Quarn::Controller::QCharacterController>();
        controller = player->GetComponent<Quarn::Controller::TopDownController>();
        equip = player->GetComponent<Quarn::Controller::EquipController>();
        autoShooter = player->GetComponent<Quarn::Controller::TDCharacterShooter>();
        aimStick = scene().FindObjectOfType<Quarn::TopDownInput::AimMobile>();
        player->GetComponent<Quarn::Controller::TopDownShooter>()->FireEvent.AddListener([this] { ++shots; });
        const GameObject* ground = Quarn::Manager::GameManager::Instance->CurTerrain.Get();
        terrain = ground->GetComponent<Terrain>();
        mapMin = ground->transform().position();
        mapMax = mapMin + Vector3{(terrain->samplesX() - 1) * terrain->cellSize(), 0,
                                  (terrain->samplesZ() - 1) * terrain->cellSize()};
    }
    ~BotOnTheDefaultLevel() override { Input::Reset(); }

    void Frame() {
        Input::BeginFrame();
        bot.Feed(&scene());
        Step();
    }
    void Play(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            Frame();
    }
    Vector3 At() const { return player->transform().position(); }
    Vector3 Ground(float x, float z) const { return {x, terrain->SampleHeight({x, 0, z}), z}; }
    Quarn::Item::Gun* Gun() const { return equip->EquipedGun.Get(); }
    static float Apart(Vector3 a, Vector3 b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }
    static Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

    // A creature of the level's templates; a dormant one stands where it is put.
    QAIBase& Put(const char* kind, Vector3 offset, bool chases) {
        const Vector3 at = Ground(At().x + offset.x, At().z + offset.z);
        GameObject& go = Instantiate(scene(), *scene().Templates().Find(kind), at, Quaternion::Identity());
        auto* agent = go.GetComponent<QAIBase>();
        agent->InitAi(at);
        if (chases)
            agent->SetTarget(player, Quarn::Ai::AIMission::AttackToTarget);
        else
            agent->ActiveAI = false;
        return *agent;
    }
    GameObject& Drop(const char* pool, Vector3 offset) {
        ObjectPool* p = Quarn::Manager::PoolManager::Instace->GetPoolgByName(pool);
        GameObject& go =
            *p->Spawn(Ground(At().x + offset.x, At().z + offset.z), Quaternion::Identity(), &p->transform());
        Step(); // rolls what it holds
        return go;
    }

    Quarn::Spawn::WaveDirector* director = nullptr;
    GameObject* player = nullptr;
    Quarn::Controller::QCharacterController* vitals = nullptr;
    Quarn::Controller::TopDownController* controller = nullptr;
    Quarn::Controller::EquipController* equip = nullptr;
    Quarn::Controller::TDCharacterShooter* autoShooter = nullptr;
    Quarn::TopDownInput::AimMobile* aimStick = nullptr;
    const Terrain* terrain = nullptr;
    Vector3 mapMin, mapMax;
    int shots = 0;
    AutoPlayer bot;
};

TEST_F(BotOnTheDefaultLevel, AimsAndFiresManualShotsThatHitACreatureInRange) {
    autoShooter->SetEnabled(false); // every shot is the manual gun's
    QAIBase& raptor = Put("Raptor", {-7, 0, 0}, false);
    const int magazine = Gun()->BulletStack;
    std::map<const Quarn::Projectile::Bullet*, bool> flying;
    int hits = 0;
    bool firingMode = false;
    for (int i = 0; i < 4 * 60; ++i) {
        Frame();
        firingMode = firingMode || aimStick->ShooterMode;
        // A bullet that switches itself off on a collider of the raptor has hit it.
        for (const auto* b : scene().FindObjectsOfType<Quarn::Projectile::Bullet>(true)) {
            const bool live = b->gameObject().activeInHierarchy();
            const Collider* hit = b->raycastHit.collider.Get();
            if (flying[b] && !live && hit && hit->gameObject().GetComponentInParent<QAIBase>() == &raptor)
                ++hits;
            flying[b] = live;
        }
    }
    EXPECT_TRUE(firingMode);
    EXPECT_TRUE(aimStick->AutoFire) << "holding fires only with the stick's automatic fire on";
    EXPECT_GE(shots, 2);
    EXPECT_EQ(Gun()->BulletStack, magazine - shots);
    EXPECT_GE(hits, 2);

    // Once the creature is out of range it leaves firing mode and lets go, so that the player can run.
    ASSERT_GT(Apart(At(), raptor.transform().position()),
              Gun()->weaponDB->As<Quarn::Item::GunDB>()->GunRange);
    EXPECT_FALSE(aimStick->ShooterMode);
    EXPECT_FALSE(controller->isAim);
    EXPECT_FALSE(FingerDown(AutoPlayer::kAimFinger));
}

TEST_F(BotOnTheDefaultLevel, TapsReloadWhenTheMagazineIsEmptyAndTheBackpackHoldsRounds) {
    autoShooter->SetEnabled(false);
    Put("Raptor", {-9, 0, 0}, false);
    Gun()->BulletStack = 1;
    const int rounds = Gun()->CountBackpackRounds();
    bool emptied = false, refilled = false;
    for (int i = 0; i < 10 * 60 && !refilled; ++i) {
        Frame();
        emptied = emptied || Gun()->BulletStack == 0;
        refilled = emptied && Gun()->BulletStack == 15;
    }
    ASSERT_TRUE(refilled);
    EXPECT_EQ(Gun()->CountBackpackRounds(), rounds - 15);
}

TEST_F(BotOnTheDefaultLevel, NeitherAimsNorTapsReloadWithNoRoundsLeft) {
    autoShooter->SetEnabled(false);
    Put("Raptor", {-9, 0, 0}, false);
    Gun()->BulletStack = 0;
    auto* backpack = player->GetComponent<Quarn::Inventory::QInventory>();
    for (int i = static_cast<int>(backpack->itemEntities.size()) - 1; i >= 0; --i)
        if (const auto& e = backpack->itemEntities[static_cast<size_t>(i)];
            e && e->itemDB && e->itemDB->ItemType == Quarn::Item::ItemType::Ammo)
            backpack->Remove(i);
    ASSERT_EQ(Gun()->CountBackpackRounds(), 0);
    const auto reload =
        scene().Find("PlayerHud/ReloadButton")->GetComponent<RectTransform>()->GetWorldCorners();
    int reloadPresses = 0;
    bool aimed = false;
    for (int i = 0; i < 4 * 60; ++i) {
        Frame();
        aimed = aimed || controller->isAim;
        for (const Touch& t : Input::touches())
            reloadPresses += t.phase == TouchPhase::Began && t.position.x >= reload[0].x &&
                             t.position.x <= reload[2].x && t.position.y >= reload[0].y &&
                             t.position.y <= reload[2].y;
    }
    EXPECT_FALSE(aimed);
    EXPECT_EQ(reloadPresses, 0);
    EXPECT_EQ(Gun()->BulletStack, 0);
}

// Gold and wood dropped in view, with the camera looking the level's way and turned: the sticks turn
// with the camera, and so must the thumb that pushes them.
class LootInView : public BotOnTheDefaultLevel, public ::testing::WithParamInterface<float> {};

TEST_P(LootInView, IsWalkedToAndCollected) {
    const float heading = GetParam();
    scene().FindObjectOfType<VirtualCamera>()->offsetFollowsHeading = true;
    Quarn::Controller::TopDownCamaraController::instance->CameraAngle = heading;
    Play(1); // the camera swings round
    ASSERT_NEAR(Vector3::Angle(Flat(Camera::Main()->transform().forward()),
                               Quaternion::AngleAxis(heading, Vector3::Up()) * Vector3::Forward()),
                0, 1);
    // Offsets across and up the screen.
    auto onScreen = [&](float across, float up) {
        return Quaternion::AngleAxis(heading, Vector3::Up()) * Vector3{across, 0, up};
    };
    auto* stocks = Quarn::Manager::ResourceManager::_Instance;
    GameObject& gold = Drop("GoldLoot", onScreen(4, 5));
    GameObject& wood = Drop("WoodLoot", onScreen(-5, 2));
    const int goldAmount = gold.GetComponent<Quarn::Loots::TDLoot>()->CurPickupItem.ItemAmount;
    const int woodAmount = wood.GetComponent<Quarn::Loots::TDLoot>()->CurPickupItem.ItemAmount;
    const float goldBefore = stocks->PlayeGold, woodBefore = stocks->PlayeWood;
    for (int i = 0; i < 15 * 60 && (gold.activeSelf() || wood.activeSelf()); ++i)
        Frame();
    EXPECT_FALSE(gold.activeSelf());
    EXPECT_FALSE(wood.activeSelf());
    EXPECT_FLOAT_EQ(stocks->PlayeGold, goldBefore + static_cast<float>(goldAmount));
    EXPECT_FLOAT_EQ(stocks->PlayeWood, woodBefore + static_cast<float>(woodAmount));
}

INSTANTIATE_TEST_SUITE_P(CameraHeadings, LootInView, ::testing::Values(0.0f, 120.0f), [](const auto& info) {
    return "Heading" + std::to_string(static_cast<int>(info.param));
});

TEST_F(BotOnTheDefaultLevel, LeavesLootItCannotSeeOnTheScreen) {
    Play(1); // the camera settles on the player
    GameObject& gold = Drop("GoldLoot", {0, 0, -10});
    const Vector3 s = Camera::Main()->WorldToScreenPoint(gold.transform().position());
    ASSERT_TRUE(s.y < 0 || s.z <= 0) << "the gold should lie below the bottom of the screen";
    const Vector3 start = At();
    Play(5);
    EXPECT_TRUE(gold.activeSelf());
    EXPECT_LT(Apart(At(), start), 0.5f);
}

TEST_F(BotOnTheDefaultLevel, LetsGoOfEveryFingerWhenThePlayerDies) {
    Put("Tyrannosaurus", {3, 0, 0}, true);
    Play(1);
    ASSERT_TRUE(FingerDown(AutoPlayer::kMoveFinger));
    vitals->BeAttack(10 * vitals->MaxHealth);
    ASSERT_TRUE(vitals->isDead);
    Frame();
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

// Through the reward buttons, as a player taps them: a dead player asks for its revival and plays on.
TEST_F(BotOnTheDefaultLevel, ADeadPlayerTapsTheRevivalAndIsBackOnItsFeet) {
    vitals->BeAttack(10 * vitals->MaxHealth);
    ASSERT_TRUE(vitals->isDead);
    for (int i = 0; i < 20 * 60 && vitals->isDead; ++i)
        Frame();
    EXPECT_FALSE(vitals->isDead) << "no revival within 20 s";
    const auto* revive = scene().FindObjectOfType<Quarn::Ui::ADRewardButton>(true);
    ASSERT_TRUE(revive);
    int revivals = 0;
    for (auto* b : scene().FindObjectsOfType<Quarn::Ui::ADRewardButton>(true))
        if (b->airdropType == Quarn::Airdrop::AirdropType::Revive) revivals = b->CanRewardAmount;
    EXPECT_EQ(revivals, 1) << "one of the two revivals was used";
}

// Alive, the bot calls companions and the mech as soon as their buttons are ready, walks to the mech
// once it has landed and drives it with the same stick it walks with.
TEST_F(BotOnTheDefaultLevel, CallsTheMechAndDrivesIt) {
    bool drove = false;
    for (int i = 0; i < 60 * 60 && !drove; ++i) {
        Frame();
        const GameObject* now = Quarn::Manager::GameManager::Instance->Player.Get();
        drove = now && now->GetComponent<Quarn::Vehicle::DrivableVehicle>();
    }
    EXPECT_TRUE(drove) << "the bot did not get into a vehicle within a minute";
    EXPECT_FALSE(vitals->isDead);
    // Put down far from the middle of the map, the vehicle is driven back toward it. East and west of
    // the middle, that far out, the way in is walled; from the north it is open.
    GameObject* vehicle = Quarn::Manager::GameManager::Instance->Player.Get();
    ASSERT_TRUE(vehicle);
    const Vector3 centre = (mapMin + mapMax) * 0.5f;
    vehicle->transform().SetPosition(Ground(centre.x, centre.z + 25));
    Play(5);
    EXPECT_LT(Apart(vehicle->transform().position(), centre), 22) << "the vehicle was not steered";
}

// Guns lying on the ground: walking onto one offers it in the exchange panel, whose accept button the
// autoplayer taps only for a gun better than the automatic shooter's.
struct GunCase {
    const char* gun;
    bool taken;
};

void PrintTo(const GunCase& c, std::ostream* os) {
    *os << c.gun;
}

class OfferedGun : public BotOnTheDefaultLevel, public ::testing::WithParamInterface<GunCase> {};

TEST_P(OfferedGun, IsTakenOnlyWhenBetterThanTheShootersOwn) {
    // The level does not hand its exchange panel to the shooter; a level that does is what this plays.
    autoShooter->tDChangeWeaponUI = scene().FindObjectOfType<Quarn::Ui::TDChangeWeaponUI>(true);
    const auto* before = autoShooter->CurGun;
    const auto* offered = Quarn::Item::ItemCatalogue::Shared().Find(GetParam().gun);
    ASSERT_NE(offered, nullptr);
    GameObject& pickup = Drop("WeaponPickup", {3, 0, 3});
    pickup.GetComponent<Quarn::Loots::TDWeaponLoot>()->CurPickupItem = Quarn::Loots::LootItem(offered, 1);
    float nearest = Apart(At(), pickup.transform().position());
    for (int i = 0; i < 8 * 60; ++i) {
        Frame();
        nearest = std::min(nearest, Apart(At(), pickup.transform().position()));
    }
    if (GetParam().taken) {
        EXPECT_EQ(autoShooter->CurGun, offered->As<Quarn::Item::GunDB>());
        EXPECT_LT(nearest, 2.0f);
    } else {
        EXPECT_EQ(autoShooter->CurGun, before);
        EXPECT_GT(nearest, 2.0f) << "a worse gun is not worth the walk";
    }
}

INSTANTIATE_TEST_SUITE_P(Guns, OfferedGun,
                         ::testing::Values(GunCase{"m249", true}, GunCase{"ak47", true},
                                           GunCase{"kar98k", false}, GunCase{"s686", false}),
                         [](const auto& info) { return std::string(info.param.gun); });

// A slow, hard-hitting creature put down beside the player, in the open and where the way out is off
// the map: the player gets away and stays on the ground.
struct SpotCase {
    const char* name;
    // Where the player stands, as fractions of the map from its lowest corner, and where the creature
    // stands from it.
    Vector2 spot;
    Vector3 creature;
};

void PrintTo(const SpotCase& c, std::ostream* os) {
    *os << c.name;
}

class KeepsAway : public BotOnTheDefaultLevel, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(KeepsAway, FromACreaturePutNextToThePlayer) {
    vitals->OpenInvincible = true;
    autoShooter->SetEnabled(false);
    const SpotCase& c = GetParam();
    player->transform().SetPosition(
        Ground(mapMin.x + (mapMax.x - mapMin.x) * c.spot.x, mapMin.z + (mapMax.z - mapMin.z) * c.spot.y));
    Step(2);
    QAIBase& rex = Put("Tyrannosaurus", c.creature, true);
    const Vector3 start = At();
    float closestLate = 1e9f, furthestOut = -1e9f;
    for (int i = 0; i < 8 * 60; ++i) {
        Frame();
        const Vector3 p = At();
        if (i >= 3 * 60) closestLate = std::min(closestLate, Apart(p, rex.transform().position()));
        furthestOut = std::max({furthestOut, mapMin.x - p.x, p.x - mapMax.x, mapMin.z - p.z, p.z - mapMax.z});
    }
    EXPECT_GT(Apart(At(), start), 6.0f) << "the player stood its ground";
    EXPECT_GT(closestLate, 4.0f);
    EXPECT_LT(furthestOut, -0.5f) << "the player left the map";
}

INSTANTIATE_TEST_SUITE_P(Spots, KeepsAway,
                         ::testing::Values(SpotCase{"InTheOpen", {0.5f, 0.5f}, {2, 0, 0}},
                                           SpotCase{"BackToTheEastEdge", {0.98f, 0.5f}, {-2, 0, 0}},
                                           SpotCase{"InTheSouthWestCorner", {0.02f, 0.02f}, {1.5f, 0, 1.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole games of the default level with its waves: the same seed played by nobody and by the autoplayer.
struct Outcome {
    double diedAt; // or when the game ended
    int kills;     // before that
    bool won;
};

Outcome PlayOut(uint64_t seed, bool withBot) {
    testing_support::LogCapture log;
    Time::Reset();
    Random::ClearScript();
    Random::Seed(seed);
    Layers::ResetToDefaults();
    Input::Reset();
    Scene scene("Game");
    {
        Scene::BuildScope scope(scene);
        Quarn::Level::BuildLevelFile(scene);
    }
    const auto* director = scene.FindObjectOfType<Quarn::Spawn::WaveDirector>();
    const auto* vitals = Quarn::Manager::GameManager::Instance->Player
                             ->GetComponent<Quarn::Controller::QCharacterController>();
    AutoPlayer bot;
    // An idle player's game ends at its death; the bot's when it is rescued (it may die and be revived).
    for (int frame = 0; frame < 8 * 60 * 60 && !director->won && (withBot || !vitals->isDead); ++frame) {
        Input::BeginFrame();
        if (withBot) bot.Feed(&scene);
        scene.Step(1.0f / 60.0f);
    }
    int kills = 0;
    for (const auto& [kind, tally] : director->agents)
        kills += tally.dead;
    Input::Reset();
    return {Time::GameTime(), kills, director->won};
}

TEST(AutoPlayerGames, TheBotIsRescuedWhereAnIdlePlayerDies) {
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    for (uint64_t seed : {1, 2}) {
        const Outcome idle = PlayOut(seed, false), played = PlayOut(seed, true);
        std::printf("seed %llu: idle died at %.1f s with %d kills; the autoplayer %s at %.1f s with %d kills\n",
                    static_cast<unsigned long long>(seed), idle.diedAt, idle.kills,
                    played.won ? "was rescued" : "ended", played.diedAt, played.kills);
        EXPECT_FALSE(idle.won) << seed;
        EXPECT_TRUE(played.won) << seed;
        EXPECT_GT(played.kills, idle.kills) << seed;
    }
}

} // namespace

namespace {

// Between waves the bot's builder puts up towers around the spot it holds, through the building menu.
TEST_F(BotOnTheDefaultLevel, BuildsGunTowersAroundItsSpotThroughTheMenuAndUpgradesThem) {
    Quarn::Bot::BotBuilder builder;
    auto* stocks = Quarn::Manager::ResourceManager::_Instance;
    const float goldBefore = stocks->PlayeGold;
    const Vector3 home = At();
    for (int i = 0; i < 60 * 60 && builder.towersBuilt() < Quarn::Bot::BotBuilder::kTowers; ++i) {
        Input::BeginFrame();
        builder.Feed(scene(), home, true);
        Step();
    }
    ASSERT_EQ(builder.towersBuilt(), Quarn::Bot::BotBuilder::kTowers);
    EXPECT_EQ(stocks->PlayeGold, goldBefore - 4 * 100) << "each gun tower costs 100 gold, paid once";
    EXPECT_EQ(Quarn::Manager::BuildingManager::_Instance->CountOf(
                  scene().Service<Quarn::Building::BuildingCatalogue>().Data("GunTower")->BuildingID),
              4);

    // With the stocks for it, the towers are upgraded from their details panels.
    stocks->PlayeGold += 1000;
    stocks->PlayeWood += 1000;
    for (int i = 0; i < 60 * 60 && builder.upgrades() < 2; ++i) {
        Input::BeginFrame();
        builder.Feed(scene(), home, true);
        Step();
    }
    EXPECT_GE(builder.upgrades(), 2);
    int raised = 0;
    for (auto* b : scene().FindObjectsOfType<Quarn::Building::Building>())
        if (!b->IsPreBuilding && b->CurLevel > 0) ++raised;
    EXPECT_GE(raised, 1);
}

} // namespace

namespace {

// The loot crate nearest to the player, refilled with what a test puts in it, and searched slowly enough
// for several skill checks to come up while the bot holds the button.
Quarn::CanInteractive::LootBox& NearestCrate(Scene& scene, Vector3 at) {
    Quarn::CanInteractive::LootBox* nearest = nullptr;
    for (auto* crate : scene.FindObjectsOfType<Quarn::CanInteractive::LootBox>())
        if (!nearest || Vector3::Distance(crate->transform().position(), at) <
                            Vector3::Distance(nearest->transform().position(), at))
            nearest = crate;
    return *nearest;
}

void Fill(Quarn::CanInteractive::Box& crate, std::initializer_list<std::pair<const char*, int>> items) {
    const auto& catalogue = Quarn::Item::ItemCatalogue::Shared();
    for (auto& slot : crate.itemEntities)
        slot = Quarn::Item::NewItemEntity();
    size_t i = 0;
    for (const auto& [id, amount] : items)
        crate.itemEntities[i++] = Quarn::Item::NewItemEntity(catalogue.Find(id), amount);
}

// Between waves the bot walks to the crate, searches it holding the button and winning its skill checks,
// takes its items and equips the gun and the boots that beat what the player has.
TEST_F(BotOnTheDefaultLevel, SearchesACrateTakesItsItemsAndEquipsTheBetterGunAndArmour) {
    auto& crate = NearestCrate(scene(), At());
    Fill(crate, {{"ump45", 1}, {"ammo_45", 60}, {"army_boots", 1}, {"bandage", 2}});
    crate.Complete = false;
    crate.InteractiveCompleteTime = 12;
    const auto* held = Gun();
    ASSERT_NE(held, nullptr);
    ASSERT_GT(Gun()->FireCd, 0.1f) << "the player starts with a gun slower than the submachine gun";
    auto* screen = player->GetComponentInChildren<Quarn::Ui::InteractivrUI>(true);
    const auto* check = screen->progressDetector.Get();
    int won = 0, lost = 0;
    bool wasWon = false, wasLost = false, heldFaster = false;
    for (int i = 0; i < 60 * 60 && !(crate.Complete && !bot.crates().Busy()); ++i) {
        Frame();
        heldFaster |= screen->CurInteractiveRate > screen->InteractiveRate;
        const bool nowWon = check->SuccessText->gameObject().activeInHierarchy();
        const bool nowLost = check->FailText->gameObject().activeInHierarchy();
        won += nowWon && !wasWon;
        lost += nowLost && !wasLost;
        wasWon = nowWon;
        wasLost = nowLost;
    }
    ASSERT_TRUE(crate.Complete) << "the crate was searched";
    EXPECT_TRUE(heldFaster) << "the hold button was held through the search";
    EXPECT_GE(won, 2) << "skill checks came up and were won";
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(bot.crates().cratesSearched(), 1);
    EXPECT_EQ(bot.crates().itemsTaken(), 4);
    for (const auto& slot : crate.itemEntities)
        EXPECT_TRUE(slot->IsEmpty()) << "every item went into the backpack";

    ASSERT_NE(Gun(), nullptr);
    EXPECT_EQ(Gun()->weaponDB->ItemName, "UMP45 冲锋枪") << "the faster gun with rounds for it is held";
    ASSERT_TRUE(equip->ShoesArmor && equip->ShoesArmor->itemDB);
    EXPECT_EQ(equip->ShoesArmor->itemDB->ItemName, "军用靴");
    EXPECT_EQ(bot.crates().itemsEquipped(), 2);
    auto* backpack = player->GetComponent<Quarn::Inventory::QInventory>();
    const auto* bandage = Quarn::Item::ItemCatalogue::Shared().Find("bandage");
    EXPECT_TRUE(std::any_of(backpack->itemEntities.begin(), backpack->itemEntities.end(),
                            [&](const auto& e) { return e && e->itemDB == bandage; }));
    for (auto* panel : scene().FindObjectsOfType<Quarn::Ui::SlotParentUi>(false))
        EXPECT_FALSE(panel->IsShown() && panel->slotParentUiType != Quarn::Ui::SlotParentUiType::EquipmentSlotParentUi)
            << "the panels are closed again";
}

// What beats what the player holds or wears: a faster gun only with rounds for it, armour of a higher
// degree for its own place.
TEST_F(BotOnTheDefaultLevel, BetterItemsAreFasterGunsWithRoundsAndStrongerArmour) {
    const auto& catalogue = Quarn::Item::ItemCatalogue::Shared();
    auto* backpack = player->GetComponent<Quarn::Inventory::QInventory>();
    auto entity = [&](const char* id) { return Quarn::Item::NewItemEntity(catalogue.Find(id), 1); };
    using Quarn::Bot::CrateSearcher;
    EXPECT_FALSE(CrateSearcher::Better(*entity("ump45"), *equip)) << "no .45 rounds in the backpack";
    ASSERT_TRUE(backpack->Add(Quarn::Item::NewItemEntity(catalogue.Find("ammo_45"), 30)));
    EXPECT_TRUE(CrateSearcher::Better(*entity("ump45"), *equip));
    EXPECT_FALSE(CrateSearcher::Better(*entity(catalogue.IdOf(Gun()->weaponDB).data()), *equip)) << "the gun held";
    EXPECT_TRUE(CrateSearcher::Better(*entity("army_boots"), *equip)) << "nothing on the feet";
    equip->ShoesArmor = entity("army_boots");
    EXPECT_FALSE(CrateSearcher::Better(*entity("army_boots"), *equip)) << "the same degree";
    EXPECT_TRUE(CrateSearcher::Better(*entity("kevlar_vest"), *equip));
    EXPECT_FALSE(CrateSearcher::Better(*entity("bandage"), *equip));
    EXPECT_FALSE(CrateSearcher::Better(*Quarn::Item::NewItemEntity(), *equip));
}

// The house a crate stands in, and its door; none for a crate in the open.
Quarn::CanInteractive::Door* DoorOf(const Quarn::CanInteractive::Box& crate) {
    const Transform* house = crate.transform().parent();
    return house ? house->gameObject().GetComponentInChildren<Quarn::CanInteractive::Door>(true) : nullptr;
}

Quarn::CanInteractive::LootBox& NearestCrate(Scene& scene, Vector3 at, bool inAHouse) {
    Quarn::CanInteractive::LootBox* nearest = nullptr;
    for (auto* crate : scene.FindObjectsOfType<Quarn::CanInteractive::LootBox>())
        if ((DoorOf(*crate) != nullptr) == inAHouse &&
            (!nearest || Vector3::Distance(crate->transform().position(), at) <
                             Vector3::Distance(nearest->transform().position(), at)))
            nearest = crate;
    return *nearest;
}

// A crate in a house: the bot walks to the shut door, opens it with the door button, goes in and searches
// the crate, then finds its way out through the doorway again.
TEST_F(BotOnTheDefaultLevel, OpensAHousesDoorToSearchTheCrateInsideAndWalksOutAgain) {
    auto& crate = NearestCrate(scene(), At(), true);
    Fill(crate, {{"bandage", 2}});
    crate.Complete = false;
    crate.InteractiveCompleteTime = 2;
    Quarn::CanInteractive::Door* door = DoorOf(crate);
    ASSERT_TRUE(door);
    ASSERT_FALSE(door->Open);
    const Transform& house = *crate.transform().parent();
    auto inside = [&] {
        const Vector3 p = house.InverseTransformPoint(At());
        const Vector3 half = house.gameObject().GetComponent<BoxCollider>()->size() * 0.5f;
        return std::abs(p.x) < half.x && std::abs(p.z) < half.z;
    };
    bool searchedInside = false;
    for (int i = 0; i < 90 * 60 && !(crate.Complete && !bot.crates().Busy()); ++i) {
        Frame();
        searchedInside |= crate.Complete && inside();
    }
    ASSERT_TRUE(crate.Complete) << "the crate in the house was not searched; the player is at " << At().x << ", " << At().z;
    EXPECT_TRUE(door->Open) << "the door was opened";
    EXPECT_TRUE(searchedInside);
    EXPECT_TRUE(crate.itemEntities[0]->IsEmpty()) << "its bandages were taken";
    // Nothing left to search, the player goes back to the middle of the map, through the door.
    Play(30);
    EXPECT_FALSE(inside());
    EXPECT_LT(Apart(At(), (mapMin + mapMax) * 0.5f), 12) << "the player did not find its way out";
}

// A box with authored contents is opened with its own button: the medical box at once, the tool chest
// after a timed opening held through like a search. The bot takes what it holds and opens it only once.
struct BoxCase {
    const char* name;
    bool complete;
    float openingSeconds;
};

class BoxWithAuthoredContents : public BotOnTheDefaultLevel, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxWithAuthoredContents, IsOpenedWithTheOpenButtonAndEmptiedOnce) {
    Quarn::CanInteractive::Box* box = nullptr;
    for (auto* b : scene().FindObjectsOfType<Quarn::CanInteractive::Box>(true))
        if (!dynamic_cast<Quarn::CanInteractive::LootBox*>(b) && !DoorOf(*b) &&
            (!box || Apart(b->transform().position(), At()) < Apart(box->transform().position(), At())))
            box = b;
    ASSERT_TRUE(box) << "the level has a box with authored contents in the open";
    box->gameObject().SetActive(true);
    Fill(*box, {{"medkit", 1}, {"bandage", 3}});
    box->Complete = GetParam().complete;
    box->InteractiveCompleteTime = GetParam().openingSeconds;
    auto* screen = player->GetComponentInChildren<Quarn::Ui::InteractivrUI>(true);
    const auto* panel = screen->boxUi.Get();
    auto emptied = [&] {
        return std::all_of(box->itemEntities.begin(), box->itemEntities.end(), [](const auto& e) { return e->IsEmpty(); });
    };
    int openings = 0;
    bool wasShown = false, timed = false;
    auto watch = [&] {
        Frame();
        const bool shown = panel->IsShown();
        openings += shown && !wasShown;
        wasShown = shown;
        timed |= screen->IsInteracting();
    };
    for (int i = 0; i < 60 * 60 && !(emptied() && !bot.crates().Busy()); ++i)
        watch();
    ASSERT_TRUE(emptied()) << "the box was not emptied; the player is " << Apart(At(), box->transform().position())
                           << " m from it";
    EXPECT_TRUE(box->Complete);
    EXPECT_EQ(timed, !GetParam().complete) << "only a box not yet opened runs the timed opening";
    EXPECT_EQ(bot.crates().boxesOpened(), 1);
    EXPECT_EQ(bot.crates().cratesSearched(), 0) << "a box is not a loot crate";
    EXPECT_EQ(bot.crates().itemsTaken(), 2);
    auto* backpack = player->GetComponent<Quarn::Inventory::QInventory>();
    const auto* medkit = Quarn::Item::ItemCatalogue::Shared().Find("medkit");
    EXPECT_TRUE(std::any_of(backpack->itemEntities.begin(), backpack->itemEntities.end(),
                            [&](const auto& e) { return e && e->itemDB == medkit; }));
    // Done with it, the bot walks off and leaves it shut, even when it finds itself beside it again.
    for (int i = 0; i < 15 * 60; ++i)
        watch();
    const Vector3 beside = box->transform().position() + (At() - box->transform().position()).Normalized();
    player->transform().SetPosition(Ground(beside.x, beside.z));
    for (int i = 0; i < 2 * 60; ++i)
        watch();
    EXPECT_EQ(openings, 1) << "the emptied box was opened again";
    EXPECT_FALSE(panel->IsShown());
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoxWithAuthoredContents,
                         ::testing::Values(BoxCase{"OpensAtOnce", true, 0}, BoxCase{"TimedOpening", false, 2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Driving with all calm, the bot takes its vehicle to a crate left to search, gets out, searches it and
// drives on.
TEST_F(BotOnTheDefaultLevel, LeavesItsVehicleToSearchACrateAndDrivesOnAfterwards) {
    auto driven = [] {
        const GameObject* now = Quarn::Manager::GameManager::Instance->Player.Get();
        return now && now->GetComponent<Quarn::Vehicle::DrivableVehicle>();
    };
    for (int i = 0; i < 60 * 60 && !driven(); ++i)
        Frame();
    ASSERT_TRUE(driven()) << "the bot did not get into a vehicle within a minute";
    auto& crate = NearestCrate(scene(), At(), false);
    Fill(crate, {{"bandage", 2}});
    crate.Complete = false;
    crate.InteractiveCompleteTime = 2;
    bool walked = false;
    for (int i = 0; i < 60 * 60 && !(crate.Complete && driven()); ++i) {
        Frame();
        walked |= !driven();
    }
    EXPECT_TRUE(walked) << "the vehicle was not left";
    EXPECT_TRUE(crate.Complete) << "the crate was not searched";
    EXPECT_TRUE(crate.itemEntities[0]->IsEmpty());
    EXPECT_TRUE(driven()) << "the bot did not get back into its vehicle";
    EXPECT_FALSE(vitals->isDead);
}

} // namespace

namespace {

class BotBase : public BotOnTheDefaultLevel {
protected:
    Quarn::Manager::ResourceManager& stocks = *Quarn::Manager::ResourceManager::_Instance;
    Quarn::Bot::BotBuilder builder;
    Vector3 home;

    void Feed(int frames, const std::function<bool()>& done) {
        for (int i = 0; i < frames && !done(); ++i) {
            Input::BeginFrame();
            builder.Feed(scene(), home, true);
            Step();
        }
    }
    std::vector<Quarn::Building::Building*> Towers() {
        std::vector<Quarn::Building::Building*> towers;
        const auto* kind = scene().Service<Quarn::Building::BuildingCatalogue>().Data("GunTower");
        for (auto* b : scene().FindObjectsOfType<Quarn::Building::Building>())
            if (b->CurBuildingData == kind && !b->IsPreBuilding) towers.push_back(b);
        return towers;
    }
    void BuildTowers() {
        home = At();
        Feed(60 * 60, [&] { return builder.towersBuilt() >= Quarn::Bot::BotBuilder::kTowers; });
        ASSERT_EQ(builder.towersBuilt(), Quarn::Bot::BotBuilder::kTowers);
        Feed(60, [] { return false; }); // the last menu closes
    }
};

// A damaged tower is repaired with its floating button between waves, once the wood for it is there.
TEST_F(BotBase, RepairsADamagedTowerWithItsFloatingButtonWhenTheWoodIsThere) {
    BuildTowers();
    Quarn::Building::Building& tower = *Towers().front();
    const float full = tower.CurrentLevel().Health;
    tower.DmageBuilding(full / 2);
    ASSERT_TRUE(tower.RepairUI->activeInHierarchy());
    stocks.PlayeWood = 0;
    Feed(5 * 60, [] { return false; });
    EXPECT_EQ(builder.repairs(), 0) << "no wood, no repair";
    EXPECT_FALSE(tower.Repairing);

    stocks.PlayeWood = 200;
    Feed(5 * 60, [&] { return builder.repairs() > 0; });
    EXPECT_EQ(builder.repairs(), 1);
    EXPECT_EQ(Quarn::Manager::BuildingManager::_Instance->TallyOf(*tower.CurBuildingData).repaired, 1)
        << "the summary counts the repair";
    Feed(30 * 60, [&] { return !tower.Repairing; });
    EXPECT_FLOAT_EQ(tower.CurHealth, full);
    EXPECT_LT(stocks.PlayeWood, 200) << "the repair took wood";
    EXPECT_FALSE(tower.RepairUI->activeSelf());
}

struct TradeCase {
    const char* name;
    float wood;        // after the towers
    bool store;        // a store is built
    bool upgraded;     // the gold traded for pays an upgrade
};

void PrintTo(const TradeCase& c, std::ostream* os) {
    *os << c.name;
}

class Trading : public BotBase, public ::testing::WithParamInterface<TradeCase> {};

// With four towers up and 100 gold left, an upgrade (150 gold) is out of reach: with wood to spare the bot
// builds a store and trades wood for gold in its panel until the upgrade is paid; without, it does neither.
TEST_P(Trading, WoodForGoldWhenTheUpgradeLacksGold) {
    const TradeCase& c = GetParam();
    BuildTowers();
    ASSERT_FLOAT_EQ(stocks.PlayeGold, 100);
    stocks.PlayeWood = c.wood;
    Feed(60 * 60, [&] { return builder.upgrades() > 0; });
    EXPECT_EQ(builder.storeBuilt(), c.store);
    if (c.store) {
        EXPECT_GE(builder.trades(), 2) << "two trades of 40 gold cover the 50 missing";
        EXPECT_LE(builder.trades(), 4);
    } else {
        EXPECT_EQ(builder.trades(), 0);
    }
    EXPECT_EQ(builder.upgrades() > 0, c.upgraded);
    if (!c.store) {
        EXPECT_FLOAT_EQ(stocks.PlayeGold, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Stocks, Trading,
                         ::testing::Values(TradeCase{"WoodToSpare", 1000, true, true},
                                           TradeCase{"TooLittleWood", 100, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
