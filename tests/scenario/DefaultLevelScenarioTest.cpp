// Minutes of the default level, as the headless game plays it: waves arrive around the player, the
// creatures chase and bite, the automatic shooter kills them with damage numbers, their loot is
// collected into gold and wood, and a player kept alive is rescued when the countdown ends.
#include "engine/assets/Json.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/GunDB.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/Summary.h"
#include "game/Loots/TDLoot.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Spawn/SpawnManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/CombatText.h"
#include "tests/support/SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace engine;
using Quarn::Controller::QCharacterController;

namespace {

class DefaultLevelScenario : public testing_support::SceneFixture {
protected:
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

    // Walk over the loot lying on the ground.
    const float gold = stocks->PlayeGold, wood = stocks->PlayeWood;
    float goldOnGround = 0, woodOnGround = 0;
    std::vector<Quarn::Loots::TDLoot*> lying;
    for (const char* pool : {"GoldLoot", "WoodLoot"})
        for (auto* loot : Quarn::Manager::PoolManager::Instace->GetPoolgByName(pool)
                              ->gameObject()
                              .GetComponentsInChildren<Quarn::Loots::TDLoot>()) {
            lying.push_back(loot);
            (loot->CurPickupItem.itemDB->ItemName == "金币" ? goldOnGround : woodOnGround) +=
                static_cast<float>(loot->CurPickupItem.ItemAmount);
        }
    ASSERT_FALSE(lying.empty()) << "no loot dropped";
    for (Quarn::Loots::TDLoot* loot : lying) {
        player->transform().SetPosition(loot->transform().position());
        Step(3);
        EXPECT_FALSE(loot->gameObject().activeSelf());
    }
    EXPECT_GE(stocks->PlayeGold, gold + goldOnGround);
    EXPECT_GE(stocks->PlayeWood, wood + woodOnGround);
    EXPECT_GT(stocks->PlayeGold + stocks->PlayeWood, gold + wood);
}

TEST_F(DefaultLevelScenario, APlayerKeptAliveIsRescuedWhenTheCountdownEnds) {
    ASSERT_TRUE(player && vitals && director);
    vitals->OpenInvincible = true;
    Play(7 * 60 - 1);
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
