// Creatures in the default level: its layers, factions, navigation mesh and player.
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Template.h"
#include "game/Ai/Creatures.h"
#include "game/Ai/FootstepAI.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/GameManager.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace engine;
using Quarn::Ai::QAIBase;

namespace {

// The test framework makes a new fixture for each test, so each one starts in its own freshly
// built level with the creature templates loaded and the player landed.
class CreaturesInTheLevel : public testing_support::SceneFixture {
protected:
    CreaturesInTheLevel() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        {
            // The inner braces end the build scope before JumpAndLand begins to step the scene.
            // Inside them the level comes first, because the creatures' step clips are found in
            // its sound banks.
            Scene::BuildScope scope(scene());
            Quarn::Level::BuildLevelFile(scene());
            Quarn::Ai::LoadCreatures(scene(), JsonNode(nlohmann::json("creatures"), "level.json", "$.creatures"));
        }
        testing_support::JumpAndLand(scene(), [this] { Step(); });
    }
    QAIBase& Spawn(const char* kind, Vector3 at) {
        GameObject& go = Instantiate(scene(), *scene().Templates().Find(kind), at, Quaternion::Identity());
        QAIBase& ai = *go.GetComponent<QAIBase>();
        // The template only creates the agent; InitAi then places it on the navigation mesh and
        // wakes its behaviour tree.
        ai.InitAi(at);
        return ai;
    }
};

TEST_F(CreaturesInTheLevel, RaptorChasesAndBitesThePlayer) {
    Step(2);
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    ASSERT_TRUE(player);
    auto* vitals = player->GetComponent<Quarn::Controller::QCharacterController>();
    ASSERT_TRUE(vitals);
    int bites = 0;
    float last = vitals->CurHealth;
    vitals->UpdateHealthEvent.AddListener([&](Quarn::Controller::QCharacterController& v) {
        // Only a drop in health counts as a bite. Remembering the last value keeps healing, which
        // may raise the same event, out of the count.
        if (v.CurHealth < last) ++bites;
        last = v.CurHealth;
    });

    // The offset puts the raptor about 19 metres away, so it has to run to the player before it
    // can bite.
    QAIBase& raptor = Spawn("Raptor", player->transform().position() + Vector3{18, 0, 6});
    raptor.MaxHealth = raptor.CurHealth = 100000; // outlives anything the player fires back
    raptor.SetTarget(player, Quarn::Ai::AIMission::AttackToTarget);
    RunFor(15);
    EXPECT_EQ(raptor.gameObject().layer(), Layers::NameToLayer("Enemy"));
    EXPECT_GT(bites, 0) << "raptor ended "
                        << Vector3::Distance(raptor.transform().position(), player->transform().position())
                        << " m from the player";
}

TEST_F(CreaturesInTheLevel, MercenaryJoinsThePlayersSide) {
    Step(2);
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    ASSERT_TRUE(player);
    QAIBase& merc = Spawn("Mercenary", player->transform().position() + Vector3{12, 0, 0});
    RunFor(8);
    EXPECT_EQ(merc.gameObject().layer(), Layers::NameToLayer("Companion"));
    EXPECT_EQ(merc.FollowTarget.Get(), player);
    // The mercenary starts 12 metres away and must have closed in. The extra metre allows for its
    // waiting to follow until the player is farther off than StartFollowDistance.
    EXPECT_LT(Vector3::Distance(merc.transform().position(), player->transform().position()),
              merc.StartFollowDistance + 1);
}

TEST_F(CreaturesInTheLevel, DinosaursAndWolvesStepWithTheirOwnClips) {
    Step(2);
    auto backend = std::make_shared<NullAudioBackend>();
    // The recording backend is installed before anything is spawned, so the list of plays holds
    // the sounds of the walkers from their first step.
    scene().Service<AudioManager>().SetBackend(backend);
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    ASSERT_TRUE(player);
    struct Walker {
        const char* kind;
        Quarn::Footstep::FootstepAI* steps = nullptr;
    };
    Walker walkers[] = {{"Raptor"}, {"Wolf"}, {"Tyrannosaurus"}};
    float along = 14;
    for (Walker& w : walkers) {
        QAIBase& ai = Spawn(w.kind, player->transform().position() + Vector3{along, 0, 10});
        // The walkers start four metres apart, at 14, 18 and 22, so that they do not stand inside
        // one another.
        along += 4;
        ai.MaxHealth = ai.CurHealth = 100000;
        ai.SetTarget(player, Quarn::Ai::AIMission::AttackToTarget);
        w.steps = ai.GetComponent<Quarn::Footstep::FootstepAI>();
        ASSERT_TRUE(w.steps) << w.kind;
        // The clips come from the level's own sound banks.
        EXPECT_EQ(w.steps->Footsteps.size(), 2u) << w.kind;
        ASSERT_TRUE(w.steps->FootstepAudioSource.Get()) << w.kind;
        EXPECT_EQ(&w.steps->FootstepAudioSource.Get()->gameObject(), &ai.gameObject()) << w.kind;
    }
    // A creature that steps like the soldiers has none.
    EXPECT_FALSE(Spawn("Bandit", player->transform().position() + Vector3{-30, 0, 0})
                     .GetComponent<Quarn::Footstep::FootstepAI>());

    RunFor(3);
    for (const Walker& w : walkers) {
        const auto& own = w.steps->Footsteps;
        // Counts only the plays whose clip belongs to this creature, since the list also holds the
        // sounds of the other walkers and of the rest of the level.
        const auto steps = std::count_if(backend->Plays().begin(), backend->Plays().end(), [&](const auto& p) {
            return std::find(own.begin(), own.end(), p.voice.clip) != own.end();
        });
        EXPECT_GE(steps, 2) << w.kind << " walked toward the player without a step of its own";
        for (const auto& p : backend->Plays()) {
            if (std::find(own.begin(), own.end(), p.voice.clip) == own.end()) continue;
            // A step must be placed in the world, not played flat, and must name its clip
            // directly, which leaves the group empty.
            EXPECT_TRUE(p.voice.spatial && p.voice.group.empty()) << w.kind << ": heard from where it walks";
        }
    }
}

} // namespace
