/*
 * Builds the shared world that agent tests run in. The constructor sets up layers, factions, the
 * game manager and audio in that order, because later steps look up what earlier ones registered.
 * Tests then add agents, a player or a navigation field through the helpers, and read the recorded
 * sounds through PlaysOf.
 */
#pragma once
// A small world for agents: the four faction layers and their table, a game manager, a recording
// audio backend with the agents' sound groups and the step clips of the creatures that carry their own,
// and helpers that make bare agents and a player.
#include "engine/anim/Animator.h"
#include "engine/assets/Json.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBank.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Ai/Creatures.h"
#include "game/Ai/NavMover.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Factions/FactionsManager.h"
#include "game/Manager/GameManager.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ai_testing {

using Quarn::Ai::QAIBase;
using Quarn::Factions::Factions;

// One step of a 60 Hz simulation, so 60 steps make a second.
inline constexpr float kDt = 1.0f / 60.0f;

class AiFixture : public testing_support::SceneFixture {
protected:
    AiFixture() {
        engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
        // Layer names are shared by the whole process, so they are reset before being named, and a
        // test does not inherit those of an earlier one. The names must exist before the faction
        // table below looks them up.
        engine::Layers::ResetToDefaults();
        engine::Layers::SetName(8, "Player");
        engine::Layers::SetName(9, "Enemy");
        engine::Layers::SetName(10, "Companion");
        engine::Layers::SetName(11, "PlayerBuilding");
        Quarn::Ai::RegisterAiContent();

        auto& factions = Create("FactionsManager").AddComponent<Quarn::Factions::FactionsManager>();
        auto layer = [](const char* name) {
            return engine::LayerMask::Of(engine::Layers::NameToLayer(name));
        };
        // In each row the first mask holds the opposing layers and the second the allied ones. For
        // Enemy the first covers layers 8, 10 and 11 and the second covers layer 9.
        factions.AllFactions = {
            {Factions::Enemy, "Enemy", layer("Player") | layer("Companion") | layer("PlayerBuilding"),
             layer("Enemy")},
            {Factions::Companion, "Companion", layer("Enemy"), layer("Player")},
            {Factions::Player, "Player", layer("Enemy"), layer("Companion")},
            {Factions::PlayerBuilding, "PlayerBuilding", layer("Enemy"), layer("Player")},
        };
        game = &Create("GameManager").AddComponent<Quarn::Manager::GameManager>();

        auto bank = std::make_shared<engine::SoundBank>();
        // The three groups share one clip, so plays are told apart by group name and not by clip.
        // The step clips belong to no group. With 64 voices per group, many agents can sound at
        // once.
        const char* text = R"({
            "clips": { "tone": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 440 } ] },
                       "raptor_step_1": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 300 } ] },
                       "raptor_step_2": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 310 } ] },
                       "wolf_step_1": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 200 } ] },
                       "wolf_step_2": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 210 } ] },
                       "heavy_step_1": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 50 } ] },
                       "heavy_step_2": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 55 } ] } },
            "groups": { "AiRoar": { "variations": [ "tone" ], "voices": 64 },
                        "AiAttack": { "variations": [ "tone" ], "voices": 64 },
                        "AiFootstep": { "variations": [ "tone" ], "voices": 64 } } })";
        // The bank is parsed from the text above; the file name is only a label.
        bank->Load(engine::JsonNode(nlohmann::json::parse(text), "ai-bank.json"));
        auto& audio = scene().Service<engine::AudioManager>();
        audio.SetBank(bank);
        // Member initializers run before the constructor body, so backend already exists here
        // although it is declared at the end of the class. The fixture shares ownership, which
        // lets tests read the recorded plays.
        audio.SetBackend(backend);
    }

    // An agent with a body collider and no tree, animator or navigation, started.
    QAIBase& MakeAgent(const std::string& name, engine::Vector3 at, Factions faction = Factions::Enemy) {
        engine::GameObject& go = Create(name);
        go.transform().SetPosition(at);
        auto& body = go.AddComponent<engine::CapsuleCollider>();
        // The capsule's centre sits 1 above the object's origin, which is the position passed in.
        body.SetCenter({0, 1, 0});
        auto& ai = go.AddComponent<QAIBase>();
        // These fields are set after AddComponent returns, so anything that runs while the
        // component is being added sees its defaults. The faction is set here, but no layer is.
        ai.CurFactions = faction;
        ai.AttackSound = "AiAttack";
        ai.RoarSound = "AiRoar";
        ai.attackTypes = {{0, {10, 15}, 1, 1}};
        return ai;
    }

    // The player: vitals and a capsule on the Player layer, registered with the game manager.
    Quarn::Controller::QCharacterController& MakePlayer(engine::Vector3 at) {
        engine::GameObject& go = Create("Player");
        go.SetLayer(engine::Layers::NameToLayer("Player"));
        go.transform().SetPosition(at);
        go.AddComponent<engine::CharacterController>();
        auto& vitals = go.AddComponent<Quarn::Controller::QCharacterController>();
        vitals.CurHealth = vitals.MaxHealth = 100;
        // Registered last, so that the layer, position and vitals are in place when the game
        // manager receives the player.
        game->SetPlayer(&go);
        return vitals;
    }

    // A flat 60 × 60 m field around the origin.
    void BuildField() {
        // The constructor does not call this; a test that needs navigation builds the field
        // itself.
        engine::NavBuildInput in;
        in.areaMin = {-30, -30};
        in.areaMax = {30, 30};
        scene().Service<engine::NavWorld>().Build(in);
    }

    // Takes a group name such as "AiRoar" and counts the plays recorded for it.
    size_t PlaysOf(const char* group) const { return backend->PlaysOf(group).size(); }

    // Not owned: the component belongs to the object created in the constructor.
    Quarn::Manager::GameManager* game = nullptr;
    std::shared_ptr<engine::NullAudioBackend> backend = std::make_shared<engine::NullAudioBackend>();
};

} // namespace ai_testing
