/*
 * Builds a repeatable level with a chasing horde, all in the constructor. Shared engine state
 * (content root, clock, random seed, layers) is set first, because building the level may draw on
 * it. The player is looked up only after the level is built and stepped once, and the creatures
 * are then placed around its position.
 */
#include "bench/LevelHorde.h"

#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/WorldEventsBuilder.h"
#include "game/Manager/GameManager.h"
#include "game/Spawn/WaveDirector.h"

#include <cmath>
#include <filesystem>

namespace bench_support {

LevelHorde::LevelHorde(const char* sceneName, int creatures, float nearest, uint64_t seed)
    : scene(sceneName) {
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    engine::Time::Reset();
    engine::Random::Seed(seed);
    engine::Layers::ResetToDefaults();
    {
        engine::Scene::BuildScope build(scene);
        Quarn::Level::BuildLevelFile(scene);
    }
    // On the ground at once, without the fall from the helicopter.
    Quarn::Level::SkipArrival(scene);
    scene.Step(1.0f / 60.0f);
    player = Quarn::Manager::GameManager::Instance->Player.Get();
    player->GetComponent<Quarn::Controller::QCharacterController>()->OpenInvincible = true;
    if (auto* director = scene.FindObjectOfType<Quarn::Spawn::WaveDirector>()) director->schedule.clear();
    const engine::Vector3 centre = player->transform().position();
    const char* kinds[] = {"Raptor", "Wolf", "Bandit", "Dilophosaurus", "Tyrannosaurus"};
    for (int i = 0; i < creatures; ++i) {
        // The distance repeats every 30 creatures while the angle keeps growing: with nearest at
        // 10, creatures 0 and 30 both stand 10 m out but about 2.9 radians apart, and creature 29
        // stands at 39 m.
        const float a = static_cast<float>(i) * 2.39996f, r = nearest + static_cast<float>(i % 30);
        const engine::Vector3 at = centre + engine::Vector3{std::cos(a) * r, 0, std::sin(a) * r};
        const engine::Template* kind = scene.Templates().Find(kinds[i % 5]);
        // A missing kind leaves its places empty without shifting the others, and placed counts
        // only real creatures.
        if (!kind) continue;
        engine::GameObject& c = engine::Instantiate(scene, *kind, at, engine::Quaternion::Identity());
        auto* ai = c.GetComponent<Quarn::Ai::QAIBase>();
        ai->InitAi(at);
        ai->SetTarget(player, Quarn::Ai::AIMission::AttackToTarget);
        ++placed;
    }
}

} // namespace bench_support
