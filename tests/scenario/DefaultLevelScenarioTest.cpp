// Minutes of the default level, as the headless game plays it: waves arrive around the player, the
// creatures chase and bite, the automatic shooter kills them with damage numbers, their loot is
// collected into gold and wood, and a player kept alive is rescued when the countdown ends.
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Time.h"

#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/GunDB.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/Summary.h"
#include "game/LevelManager/LevelManager.h"
#include "game/Loots/TDLoot.h"
#include "game/Loots/TDWeaponLoot.h"
#include "engine/ui/Button.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Spawn/SpawnManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/CombatText.h"
#include "engine/pool/ObjectPool.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"
#include <map>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace engine;
using Quarn::Controller::QCharacterController;

namespace {

class DefaultLevelScenario : public testing_support::SceneFixture {
protected:
    testing_support::LogCapture log; // every line from the level's build on
    GameObject* player = nullptr;
    QCharacterController* vitals = nullptr;
    Quarn::Spawn::WaveDirector* director = nullptr;
    Quarn::Manager::ResourceManager* stocks = nullptr;

    float lowestHealth = 1e9f;
    int heals = 0;
    int damageNumbers = 0;
    std::set<Quarn::Ui::CombatText*> showingLastFrame;
    // Distance from the player along each axis of every creature when it appeared.
    std::vector<Vector2> spawnOffsets;

    DefaultLevelScenario() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        {
            Scene::BuildScope scope(scene());
            Quarn::Level::BuildLevelFile(scene());
        }
        testing_support::JumpAndLand(scene(), [this] { Step(); });
        player = Quarn::Manager::GameManager::Instance->Player.Get();
        vitals = player ? player->GetComponent<QCharacterController>() : nullptr;
        director = scene().FindObjectOfType<Quarn::Spawn::WaveDirector>();
        stocks = Quarn::Manager::ResourceManager::_Instance;
        if (auto* spawner = scene().FindObjectOfType<Quarn::Spawn::SpawnManager>())
            spawner->SpawnedEvent.AddListener([this](GameObject& go, const std::string&) {
                if (!go.GetComponent<Quarn::Ai::QAIBase>()) return;
                const Vector3 d = go.transform().position() - player->transform().position();
                spawnOffsets.push_back({std::fabs(d.x), std::fabs(d.z)});
            });
    }

    // Plays `seconds` of the level; a player below a third of its health is healed to full, so it
    // lives on while still being bitten.
    void Play(float seconds) {
        const double end = Time::GameTime() + seconds;
        while (Time::GameTime() < end) {
            Step();
            lowestHealth = std::min(lowestHealth, vitals->CurHealth);
            if (vitals->CurHealth < vitals->MaxHealth / 3) {
                vitals->ChangeHalth(vitals->MaxHealth);
                ++heals;
            }
            for (Quarn::Ui::CombatText* label : scene().FindObjectsOfType<Quarn::Ui::CombatText>())
                if (Text* t = label->Text.Get();
                    t && t->text().starts_with("-") && label->gameObject().name() != "Seen") {
                    ++damageNumbers;
                    label->gameObject().SetName("Seen");
                }
        }
    }
};

TEST_F(DefaultLevelScenario, WavesArriveBiteDieToTheShooterAndLeaveLootThatIsCollected) {
    ASSERT_TRUE(player && vitals && director && stocks);
    Play(1);
    auto* shooter = player->GetComponent<Quarn::Controller::TDCharacterShooter>();
    ASSERT_TRUE(shooter);
    ASSERT_TRUE(shooter->CurGun);
    const float startHealth = vitals->CurHealth;
    const float startGold = stocks->PlayeGold, startWood = stocks->PlayeWood;

    Play(130);
    EXPECT_EQ(director->wavesStarted, 3);
    ASSERT_GE(spawnOffsets.size(), 10u);
    for (Vector2 d : spawnOffsets) {
        // Every non-zero axis offset lies between the spawner's bounds (12 and 26 m) and snaps to the
        // navigation mesh, so allow its reach.
        for (float a : {d.x, d.y})
            EXPECT_LE(a, 26 + 2.1f);
        EXPECT_GE(std::max(d.x, d.y), 12 - 2.1f);
    }
    EXPECT_LT(lowestHealth, startHealth) << "nobody bit the player";
    int dead = 0;
    for (const auto& [kind, tally] : director->agents)
        dead += tally.dead;
    EXPECT_GT(dead, 5);
    // A label freed and shown again within one frame is seen once, so this counts at least one
    // number per stretch of shooting.
    EXPECT_GT(damageNumbers, 5);

    // Creatures die at the player's feet, so most of their loot is collected where it falls.
    const Quarn::Manager::PoolManager& pools = *Quarn::Manager::PoolManager::Instace;
    EXPECT_GE(pools.GetPoolgByName("GoldLoot")->Count() + pools.GetPoolgByName("WoodLoot")->Count(), 1);
    EXPECT_GT(stocks->PlayeGold + stocks->PlayeWood, startGold + startWood) << "no loot was collected";

    // Then walk over what lies further off: loot and the pickups scattered over the map.
    const float gold = stocks->PlayeGold, wood = stocks->PlayeWood;
    float goldOnGround = 0, woodOnGround = 0;
    std::vector<Quarn::Loots::TDLoot*> lying;
    for (const char* pool : {"GoldLoot", "WoodLoot", "MapPickup"})
        for (auto* loot :
             pools.GetPoolgByName(pool)->gameObject().GetComponentsInChildren<Quarn::Loots::TDLoot>()) {
            if (lying.size() == 8) break;
            lying.push_back(loot);
            (loot->CurPickupItem.itemDB->ItemName == "金币" ? goldOnGround : woodOnGround) +=
                static_cast<float>(loot->CurPickupItem.ItemAmount);
        }
    ASSERT_FALSE(lying.empty());
    for (Quarn::Loots::TDLoot* loot : lying) {
        player->transform().SetPosition(loot->transform().position());
        Step(3);
        EXPECT_FALSE(loot->gameObject().activeSelf());
    }
    EXPECT_GE(stocks->PlayeGold, gold + goldOnGround);
    EXPECT_GE(stocks->PlayeWood, wood + woodOnGround);

    // Every sound the level asked for, the guns' and the creatures' included, is in a bank.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("is not in any sound bank"), std::string::npos) << line;
}

TEST_F(DefaultLevelScenario, WalkingOntoAGunOffersItAndAcceptingTradesTheShootersGun) {
    ASSERT_TRUE(player && vitals);
    Play(1);
    auto* shooter = player->GetComponent<Quarn::Controller::TDCharacterShooter>();
    ASSERT_TRUE(shooter && shooter->CurGun);
    const Quarn::Item::GunDB* carried = shooter->CurGun;
    const auto* rifle = Quarn::Item::ItemCatalogue::Shared().Find("ak47");
    ASSERT_TRUE(rifle);
    ObjectPool* pool = Quarn::Manager::PoolManager::Instace->GetPoolgByName("WeaponPickup");
    ASSERT_TRUE(pool);
    const Vector3 at = player->transform().position() + Vector3{3, 0, 0};
    GameObject* pickup = pool->Spawn(at, Quaternion::Identity(), &pool->transform());
    ASSERT_TRUE(pickup);
    auto* loot = pickup->GetComponent<Quarn::Loots::TDWeaponLoot>();
    ASSERT_TRUE(loot);
    Step(); // a pickup rolls its item when it comes out of the pool
    loot->CurPickupItem = Quarn::Loots::LootItem(rifle, 1);
    Step(3);
    GameObject* panel = scene().Find("ShooterUi/ChangeWeapon");
    EXPECT_EQ(panel, nullptr) << "nothing is offered from afar";

    player->transform().SetPosition(at);
    Step(3);
    panel = scene().Find("ShooterUi/ChangeWeapon");
    ASSERT_NE(panel, nullptr) << "standing on the gun shows the exchange panel";
    EXPECT_EQ(panel->transform().Find("Name")->gameObject().GetComponent<Text>()->text(), "AK-47 突击步枪");
    panel->transform().Find("Accept")->gameObject().GetComponent<Button>()->onClick.Invoke();
    Step();
    EXPECT_EQ(shooter->CurGun, rifle->As<Quarn::Item::GunDB>());
    // The gun given up lies where the rifle was, offered back.
    EXPECT_EQ(loot->CurPickupItem.itemDB, carried);
}

TEST_F(DefaultLevelScenario, APlayerKeptAliveIsRescuedWhenTheCountdownEnds) {
    ASSERT_TRUE(player && vitals && director);
    vitals->OpenInvincible = true;
    // The rescue is counted from the start of the level, the parachute's fall included.
    Play(7 * 60 - 1 - static_cast<float>(Time::GameTime()));
    EXPECT_EQ(director->wavesStarted, 10);
    EXPECT_FALSE(director->won);
    Play(2);
    EXPECT_TRUE(director->won);
    EXPECT_FALSE(director->playerDied);
    ASSERT_TRUE(director->endedAt);
    EXPECT_NEAR(*director->endedAt, 7 * 60, 0.1);

    const nlohmann::ordered_json summary = Quarn::Level::Summarize(scene(), 1);
    EXPECT_EQ(summary["waves"], 10);
    EXPECT_EQ(summary["outcome"]["won"], true);
    EXPECT_EQ(summary["tips"]["last"], "下一波恐龙即将到来！请做好准备!");
    int spawned = 0;
    for (const auto& [kind, tally] : summary["agents"].items())
        spawned += tally["spawned"].get<int>();
    EXPECT_GT(spawned, 150);
    // Rescue stands every agent down.
    for (const auto& [kind, tally] : summary["agents"].items())
        EXPECT_EQ(tally["alive"], 0) << kind;
}

} // namespace

namespace {

size_t ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

// Plays nothing and keeps no record, so that a long game's memory is the game's own.
class SilentAudio final : public AudioBackend {
public:
    void Start(const VoiceStart&, float, float) override {}
    void SetGain(VoiceId, float, float) override {}
    void Stop(VoiceId) override {}
};

struct QuietAudio {
    QuietAudio() { AudioManager::SetDefaultBackend(std::make_shared<SilentAudio>()); }
    ~QuietAudio() { AudioManager::SetDefaultBackend(nullptr); }
};

class LongGame : private QuietAudio, public DefaultLevelScenario {};

// Pooled copies (and what hangs under them) are the pools' own, wherever they are parented.
size_t CountTree(const Transform& t) {
    if (t.gameObject().GetComponent<engine::PooledObject>()) return 0;
    size_t n = 1;
    for (int i = 0; i < t.childCount(); ++i)
        n += CountTree(*t.GetChild(i));
    return n;
}

// Pools are bounded and nothing else piles up: the biggest wave again and again adds no objects
// outside the pools and no memory to speak of once the pools are warm.
TEST_F(LongGame, TheBiggestWaveRepeatedAddsNothingOncePoolsAreWarm) {
    ASSERT_TRUE(player && vitals && director);
    vitals->OpenInvincible = true;
    director->levelManager->RescueTime = 100;
    auto* spawner = scene().FindObjectOfType<Quarn::Spawn::SpawnManager>();
    Play(400);
    ASSERT_EQ(director->wavesStarted, 10);
    const int biggest = static_cast<int>(spawner->spawnSteps.size()) - 1;
    std::vector<size_t> objects, resident;
    for (int repeat = 0; repeat < 6; ++repeat) {
        spawner->Spawn(biggest);
        Play(40);
        size_t outside = 0;
        for (const Transform* root : scene().Roots())
            if (root != &Quarn::Manager::PoolManager::Instace->transform()) outside += CountTree(*root);
        objects.push_back(outside);
        resident.push_back(ResidentKilobytes());
    }
    for (size_t i = 0; i < objects.size(); ++i)
        std::printf("biggest wave again #%zu: %zu objects outside the pools, %zu KB resident\n", i + 1,
                    objects[i], resident[i]);
    EXPECT_EQ(objects[5], objects[2]);
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer holds freed blocks back for a while, so its resident size keeps growing.
    EXPECT_LT(resident[5], resident[2] + 1024);
#endif
}

} // namespace
