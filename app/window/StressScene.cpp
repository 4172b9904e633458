/*
 * Fills a scene with a chosen number of walking creatures and enough scenery, light, UI and
 * effects to load the renderer. AddStressScene first supplies what the level may lack, a HUD, a
 * white sprite and a terrain, then adds its own post-processing, sun, creatures, trees, rocks,
 * beam and smoke. Each creature is built from one of three descriptions loaded once, gets a
 * world-space health bar as a child, and is moved from then on by its StressWalker. The creature
 * paths, the flat middle of the ground and the walk animation are tuned to one another, so their
 * numbers should change together.
 */
#include "app/window/StressScene.h"

#include "engine/anim/Animator.h"

#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiBuilder.h"
#include "game/Ai/Creatures.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace holdout::window {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::PrimitiveType;
using engine::Quaternion;
using engine::Vector3;

// Walks a circle at a walking pace; the animator's walk state and the renderer's poser move the legs.
class StressWalker : public engine::Component {
public:
    Vector3 centre;
    // The speed is in radians per second and its sign gives the direction round the circle; the
    // phase is the starting angle.
    float radius = 10, speed = 0.2f, phase = 0;

protected:
    // The position is computed afresh from game time instead of being added up, so frame rate does
    // not change the path and rounding does not drift.
    void Update() override {
        const float t = static_cast<float>(engine::Time::GameTime());
        const float a = phase + t * speed;
        // This is the derivative of the position on the circle, so it points along the path; going
        // the other way round needs it reversed, or the creature would walk backwards.
        Vector3 heading(-std::sin(a), 0, std::cos(a));
        if (speed < 0) heading = -heading;
        transform().SetPositionAndRotation(centre + Vector3(std::cos(a), 0, std::sin(a)) * radius,
                                           Quaternion::LookRotation(heading));
    }
};

// A creature as the game builds one, without its mind: the model of its description under "Model" and an
// animator with its controller, kept walking.
struct Kind {
    std::vector<Quarn::Ai::CreaturePart> parts;
    std::shared_ptr<const engine::AnimatorController> controller;
    float walkSpeed = 1.5f;
    Vector3 barOffset{0, 2, 0};
};

// A description without an animator, walk speed or bar offset falls back to the agent controller,
// 1.5 and two units up.
Kind LoadKind(const std::string& file) {
    const engine::JsonNode description = engine::Content::Load(file);
    Kind kind;
    kind.parts = Quarn::Ai::ReadCreatureModel(description["model"]);
    kind.controller =
        engine::AnimatorController::LoadContent(description.String("animator", "anim/agent.json"));
    if (description.Has("WalkSpeed")) kind.walkSpeed = description.Float("WalkSpeed");
    kind.barOffset = description.Vec3Or("BloodBarOffest", kind.barOffset);
    return kind;
}

GameObject& MakeCreature(engine::Scene& scene, const Kind& kind) {
    GameObject& root = scene.CreateObject("Creature");
    Quarn::Ai::BuildCreatureModel(scene, root.transform(), kind.parts);
    auto& animator = root.AddComponent<engine::Animator>(kind.controller);
    // Feeds the animator the same pace that AddStressScene turns into the walker's angular speed,
    // so the legs keep step with the ground covered.
    animator.SetFloat("Speed", kind.walkSpeed);
    root.AddComponent<StressWalker>();
    return root;
}

} // namespace

void AddStressScene(engine::Scene& scene, int creatures) {
    // The HUD as the level shows it, when the level has none of its own.
    const bool levelHasUi = !engine::EventSystem::Of(scene).Canvases().empty();
    engine::Scene::BuildScope build(scene);
    if (!levelHasUi && engine::Content::Exists("ui/hud.json")) {
        engine::JsonNode hud = engine::Content::Load("ui/hud.json");
        engine::SpriteRegistry::Load(engine::Content::Load(hud.String("sprites")));
        engine::BuildUi(scene, hud["layout"], nullptr);
    }
    // The health bars below name this sprite, so it is registered when neither the HUD's sprites
    // nor the level provided it.
    if (!engine::SpriteRegistry::Find("white")) {
        engine::Sprite white;
        white.name = "white";
        engine::SpriteRegistry::Register(white);
    }
    const nlohmann::json barJson = nlohmann::json::parse(R"({
        "name": "HealthBar", "canvas": {"mode": "world", "faceCamera": true}, "size": [100, 16], "scale": 0.012,
        "children": [
            {"name": "Back", "stretch": true, "image": {"sprite": "white", "color": "#1e1e1ec0"}},
            {"name": "Fill", "stretch": true, "image": {"sprite": "white", "color": "#e0483a", "type": "filled",
             "fillMethod": "horizontal", "fillAmount": 0.7}}]})");
    const engine::JsonNode bar(barJson, "health bar");
    // Rolling ground outside the walking area, when the level brings no ground of its own.
    if (!scene.FindObjectOfType<engine::Terrain>(true)) {
        const int samples = 81;
        // 81 samples two units apart span 160 units, so half is 80.
        const float cell = 2.0f, half = cell * (samples - 1) * 0.5f;
        std::vector<float> heights;
        for (int z = 0; z < samples; ++z)
            for (int x = 0; x < samples; ++x) {
                float wx = static_cast<float>(x) * cell - half, wz = static_cast<float>(z) * cell - half;
                float d = std::sqrt(wx * wx + wz * wz);
                float hill =
                    std::sin(wx * 0.08f) * std::cos(wz * 0.07f) * 2.5f + std::sin(wx * 0.21f + wz * 0.13f);
                // Flat out to 32 units from the middle, since the walkers stay at height 0 on
                // circles of up to 28, then rising to full hills at 52; at 42 the factor is 0.5.
                heights.push_back(engine::Mathf::Clamp01((d - 32.0f) / 20.0f) * (hill + 1.5f));
            }
        GameObject& ground = scene.CreateObject("Ground");
        // Moves the first sample to the corner at -80, -80, matching the wx and wz used for the
        // heights, so the flat part lies round the origin.
        ground.transform().SetPosition({-half, 0, -half});
        ground.AddComponent<engine::Terrain>().SetHeights(samples, samples, cell, std::move(heights));
    }
    auto& volume = scene.CreateObject("PostProcess").AddComponent<engine::PostProcessVolume>();
    volume.profile->vignette.active = true;
    volume.profile->vignette.intensity.Override(0.3f);
    volume.profile->vignette.smoothness.Override(0.4f);

    GameObject& sun = scene.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, -35, 0});
    sun.AddComponent<engine::Light>();

    Quarn::Ai::RegisterAiContent(); // the events the creatures' controllers call
    const Kind kinds[3] = {LoadKind("creatures/raptor.json"), LoadKind("creatures/dilophosaurus.json"),
                           LoadKind("creatures/tyrannosaurus.json")};
    for (int i = 0; i < creatures; ++i) {
        // The kinds take turns, so seven creatures come out as three, two and two.
        const Kind& kind = kinds[i % 3];
        GameObject& c = MakeCreature(scene, kind);
        auto* w = c.GetComponent<StressWalker>();
        w->radius = engine::Random::Range(3.0f, 28.0f);
        w->phase = engine::Random::Range(0.0f, 6.283f);
        // Dividing the pace by the radius gives radians per second: 1.5 on a circle of radius 10
        // is 0.15, a lap of about 42 seconds. The radius is at least 3, so the division is sound.
        w->speed = (engine::Random::Range(0, 2) == 0 ? 1.0f : -1.0f) * kind.walkSpeed / w->radius;
        engine::GameObject& hp = engine::BuildUi(scene, bar, &c.transform());
        hp.transform().SetLocalPosition(kind.barOffset);
    }

    auto bark = Material::Create(Color::Hex(0x7a5535));
    auto leaves = Material::Create(Color::Hex(0x3f7d3a));
    auto stone = Material::Create(Color::Hex(0x9a968c));
    for (int i = 0; i < 60; ++i) {
        Vector3 p(engine::Random::Range(-60.0f, 60.0f), 0, engine::Random::Range(-60.0f, 60.0f));
        // Keeps the middle clear; a skipped tree is not placed again, so fewer than 60 may stand.
        if (p.Magnitude() < 8) continue;
        GameObject& tree = scene.CreateObject("Tree");
        tree.transform().SetPosition(p);
        float s = engine::Random::Range(0.8f, 1.4f);
        engine::AddPrimitivePart(tree, "Trunk", PrimitiveType::Cylinder, {0, 0.9f * s, 0},
                                 {0.35f * s, 0.9f * s, 0.35f * s}, bark);
        engine::AddPrimitivePart(tree, "Crown", PrimitiveType::Cone, {0, 2.8f * s, 0},
                                 {2.2f * s, 2.6f * s, 2.2f * s}, leaves);
        engine::AddPrimitivePart(tree, "Top", PrimitiveType::Cone, {0, 3.9f * s, 0},
                                 {1.5f * s, 1.8f * s, 1.5f * s}, leaves);
    }
    for (int i = 0; i < 30; ++i) {
        Vector3 p(engine::Random::Range(-50.0f, 50.0f), 0, engine::Random::Range(-50.0f, 50.0f));
        GameObject& rock = scene.CreateObject("Rock");
        rock.transform().SetPosition(p);
        float s = engine::Random::Range(0.5f, 1.6f);
        engine::AddPrimitivePart(rock, "Stone", PrimitiveType::Sphere, {0, 0.2f * s, 0},
                                 {1.3f * s, 0.8f * s, 1.0f * s}, stone,
                                 Quaternion::Euler(0, engine::Random::Range(0.0f, 360.0f), 0));
    }

    GameObject& beam = scene.CreateObject("Laser");
    auto& line = beam.AddComponent<engine::LineRenderer>();
    line.SetPositions({{-4, 1.2f, -2}, {4, 1.2f, 3}});
    line.startWidth = line.endWidth = 0.18f;
    line.startColor = Color::Hex(0xff5a3c);
    line.endColor = Color::Hex(0xffd04a);

    GameObject& smoke = scene.CreateObject("Smoke");
    smoke.transform().SetPosition({6, 0.5f, -4});
    auto& ps = smoke.AddComponent<engine::ParticleSystem>();
    ps.settings.looping = true;
    ps.settings.duration = 2;
    // With a lifetime of 1.5 seconds, 30 a second keeps about 45 particles alive.
    ps.settings.rate = 30;
    ps.settings.burstCount = 0;
    ps.settings.startLifetime = 1.5f;
    ps.settings.startSpeed = 1.5f;
    ps.settings.startSize = 0.6f;
    ps.settings.startColor = Color::Hex(0xe8e4da, 0.7f);
    ps.Play();
}

} // namespace holdout::window
