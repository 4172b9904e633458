// A base on the default level, built through the building manager as the screens build it, and a pack of
// raptors sent at the player inside it: the towers and the laser kill them, they chew on the walls, the
// medical station heals the player, the resource buildings produce, and the summary's ledger adds up to
// the stocks shown.
#include "engine/core/Time.h"
#include "engine/nav/NavWorld.h"
#include "engine/pool/ObjectPool.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Level/Summary.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Spawn/SpawnManager.h"
#include "tests/base/BaseFixture.h"

#include <cmath>

using namespace engine;
using Quarn::Building::Building;

namespace {

// Keeps raw pointers to what it places and spawns, so that a test can still read a wall or a
// raptor after its death. The constructor runs once the level is loaded and the player has landed.
class BaseUnderAttack : public base_test::BaseLevel {
protected:
    GameObject* player = nullptr;
    std::vector<Building*> walls;
    std::vector<Building*> built;
    std::vector<Quarn::Ai::QAIBase*> pack;

    BaseUnderAttack() {
        player = Quarn::Manager::GameManager::Instance->Player.Get();
        // Only the base fights: the player's own shooter and the level's wave clock are off.
        if (auto* shooter = player->GetComponentInChildren<Quarn::Controller::TDCharacterShooter>(true))
            shooter->SetEnabled(false);
        if (auto* spawner = scene().FindObjectOfType<Quarn::Spawn::SpawnManager>()) spawner->OpenEnemySpawn = false;
        SetStocks(20000, 8000, 60);
    }

    // A refusal is a non-fatal failure that returns null. The null stays out of built, but
    // BuildBase pushes the result into walls unchecked, so loops over walls have to test each
    // pointer.
    Building* Place(const char* kind, float x, float z, float yaw = 0) {
        Building* b = Build(kind, {x, 0, z}, yaw);
        EXPECT_NE(b, nullptr) << kind;
        if (b) built.push_back(b);
        return b;
    }

    // A square of walls around the player's start, with a gate in its north side.
    void BuildBase() {
        // Each side lies 10 from the player and has five pieces at -8, -4, 0, 4 and 8 along it.
        // The gate takes the middle of the north side, which leaves 3 * 5 + 4 = 19 walls.
        const Vector3 start = player->transform().position();
        const float cx = start.x, cz = start.z, r = 10;
        for (float along : {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}) {
            walls.push_back(Place("Wall", cx + along, cz - r));
            walls.push_back(Place("Wall", cx - r, cz + along, 90));
            walls.push_back(Place("Wall", cx + r, cz + along, 90));
            if (along == 0)
                Place("Gate", cx, cz + r);
            else
                walls.push_back(Place("Wall", cx + along, cz + r));
        }
        Place("GunTower", cx - 6, cz - 6);
        Place("GunTower", cx + 6, cz + 6);
        Place("CannonTower", cx + 6, cz - 6);
        Place("LaserTower", cx - 6, cz + 6);
        Place("Generator", cx - 3, cz + 7);
        Place("MedicalStation", cx + 3, cz - 3);
        Place("GoldMine", cx - 3, cz - 7);
        Place("LumberMill", cx + 4, cz + 2);
        // Flushed once after the last placement, before any creature is spawned.
        scene().Service<NavWorld>().FlushObstacles();
    }

    // Spawns the pack evenly on a circle of radius 24 around the player. That is outside the
    // walls, whose corners are about 14 away; with 12 raptors they stand 30 degrees apart. A
    // failed ASSERT leaves just this helper, so the calling test goes on with a shorter or empty
    // pack.
    void SendPack(int count) {
        engine::ObjectPool* raptors = Quarn::Manager::PoolManager::Instace->GetPoolgByName("Raptor");
        ASSERT_NE(raptors, nullptr);
        const Vector3 start = player->transform().position();
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * float(i) / float(count);
            const Vector3 at = start + Vector3{std::cos(a) * 24, 0, std::sin(a) * 24};
            GameObject* go = raptors->Spawn(at, Quaternion::Identity(), nullptr);
            ASSERT_NE(go, nullptr);
            auto* agent = go->GetComponent<Quarn::Ai::QAIBase>();
            agent->InitAi(at);
            agent->SetTarget(player, Quarn::Ai::AIMission::AttackToTarget);
            pack.push_back(agent);
        }
    }
};

TEST_F(BaseUnderAttack, AWaveBreaksOnTheBase) {
    BuildBase();
    // 19 walls, 1 gate and 8 other buildings make 28, so one refused placement stops the test
    // here.
    ASSERT_GE(built.size(), 28u);
    for (Building* b : built) EXPECT_TRUE(b->HasNavObstacle());
    auto* vitals = player->GetComponent<Quarn::Controller::QCharacterController>();
    ASSERT_NE(vitals, nullptr);
    // Half health leaves the medical station something to heal, and the same half is the mark the
    // final check must exceed.
    vitals->CurHealth = vitals->MaxHealth * 0.5f;

    SendPack(12);
    float wallDamage = 0;
    for (int second = 0; second < 90; ++second) {
        RunFor(1);
        // Keep the player alive: the test is about the base.
        if (vitals->CurHealth < 20) vitals->CurHealth = vitals->MaxHealth * 0.5f;
    }
    // A wall's damage is its level's full health minus what is left, and a dead wall counts in
    // full. With 100 health, a wall at 30 adds 70 and a destroyed one adds 100.
    for (Building* b : walls)
        if (b) wallDamage += b->CurrentLevel().Health - (b->IsDead ? 0 : b->CurHealth);

    int dead = 0;
    for (auto* agent : pack) dead += agent->CurAiState == Quarn::Ai::AiState::Dead ? 1 : 0;
    auto& tallies = manager().tallies;
    EXPECT_GT(dead, 0);
    EXPECT_GT(tallies["GunTower"].kills + tallies["CannonTower"].kills, 0);
    EXPECT_GT(tallies["LaserTower"].kills, 0);
    // With the player's shooter off, each death must be credited to exactly one tower kind, so the
    // three tallies add up to the dead raptors.
    EXPECT_EQ(tallies["GunTower"].kills + tallies["CannonTower"].kills + tallies["LaserTower"].kills, dead)
        << tallies["GunTower"].kills << " " << tallies["CannonTower"].kills << " " << tallies["LaserTower"].kills
        << " of " << scene().FindObjectsOfType<Quarn::Ai::QAIBase>(true).size() << " t=" << Time::GameTime();
    EXPECT_GT(wallDamage, 0) << "no creature bit a wall";
    EXPECT_GT(vitals->CurHealth, vitals->MaxHealth * 0.5f) << "the medical station heals the player";

    const nlohmann::ordered_json summary = Quarn::Level::Summarize(scene(), 1);
    EXPECT_EQ(summary["buildings"]["kinds"]["Wall"]["built"], 19);
    EXPECT_GT(double(summary["economy"]["gold"]["produced"]), 0);
    EXPECT_GT(double(summary["economy"]["wood"]["produced"]), 0);
    // Spending is subtracted and the other entries are added with their own sign. A start of 100,
    // 20 produced, 5 refunded, -10 traded, 30 spent and 0 other would have to match a stock of 85.
    for (const char* res : {"gold", "wood"}) {
        const auto& e = summary["economy"][res];
        const double sum = double(e["start"]) + double(e["produced"]) + double(e["refunded"]) +
                           double(e["traded"]) - double(e["spent"]) + double(e["other"]);
        EXPECT_NEAR(sum, double(summary["resources"][res]), 0.01) << res;
    }
}

TEST_F(BaseUnderAttack, WithoutTowersTheCreaturesChewThroughAWallAndTheWayOpens) {
    const Vector3 start = player->transform().position();
    // The same square without a gate: 20 walls and no opening, so the raptors have to break a
    // piece to reach the player.
    for (float along : {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}) {
        walls.push_back(Place("Wall", start.x + along, start.z - 10));
        walls.push_back(Place("Wall", start.x + along, start.z + 10));
        walls.push_back(Place("Wall", start.x - 10, start.z + along, 90));
        walls.push_back(Place("Wall", start.x + 10, start.z + along, 90));
    }
    scene().Service<NavWorld>().FlushObstacles();
    auto* vitals = player->GetComponent<Quarn::Controller::QCharacterController>();
    SendPack(8);
    int destroyed = 0;
    // Stops at the first destroyed wall, or gives up after 120 seconds.
    for (int second = 0; second < 120 && destroyed == 0; ++second) {
        RunFor(1);
        vitals->CurHealth = vitals->MaxHealth;
        destroyed = manager().tallies["Wall"].destroyed;
    }
    EXPECT_GE(destroyed, 1);
    for (Building* w : walls)
        if (w && w->IsDead) {
            // A destroyed wall is hidden but can still be read. Its obstacle must be gone for the
            // way to open, and the manager must no longer list it.
            EXPECT_FALSE(w->HasNavObstacle());
            EXPECT_EQ(manager().GetBuilding(*w), nullptr);
        }
}

} // namespace
