#include "app/window/StressScene.h"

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

// Walks a circle and swings its legs, tail and head with the walk cycle.
class StressWalker : public engine::Component {
public:
    Vector3 centre;
    float radius = 10, speed = 0.2f, phase = 0, stride = 6;
    engine::Transform* legs[4] = {};
    engine::Transform* tail = nullptr;
    engine::Transform* head = nullptr;

protected:
    void Update() override {
        const float t = static_cast<float>(engine::Time::GameTime());
        const float a = phase + t * speed;
        Vector3 p = centre + Vector3(std::cos(a), 0, std::sin(a)) * radius;
        Vector3 heading(-std::sin(a), 0, std::cos(a));
        if (speed < 0) heading = -heading;
        const float cycle = t * stride + phase * 7.0f;
        transform().SetPositionAndRotation(p + Vector3(0, std::abs(std::sin(cycle)) * 0.06f, 0),
                                           Quaternion::LookRotation(heading));
        for (int i = 0; i < 4; ++i)
            if (legs[i])
                legs[i]->SetLocalRotation(
                    Quaternion::Euler(std::sin(cycle + (i % 2 == 0 ? 0.0f : engine::kPi)) * 28, 0, 0));
        if (tail) tail->SetLocalRotation(Quaternion::Euler(-70, std::sin(cycle * 0.5f) * 15, 0));
        if (head) head->SetLocalRotation(Quaternion::Euler(std::sin(cycle * 0.5f) * 5, 0, 0));
    }
};

struct Kind {
    Color skin, belly;
    float scale;
};

GameObject& MakeCreature(engine::Scene& scene, const Kind& kind, const std::shared_ptr<Material>& skin,
                         const std::shared_ptr<Material>& belly, const std::shared_ptr<Material>& eye) {
    GameObject& root = scene.CreateObject("Creature");
    GameObject& body = scene.CreateObject("Body", &root.transform());
    body.transform().SetLocalScale(Vector3::One() * kind.scale);
    body.transform().SetLocalPosition({0, 0, 0});
    engine::AddPrimitivePart(body, "Torso", PrimitiveType::Sphere, {0, 0.95f, 0}, {0.8f, 0.7f, 1.3f}, skin);
    engine::AddPrimitivePart(body, "Belly", PrimitiveType::Sphere, {0, 0.85f, 0.05f}, {0.62f, 0.5f, 1.0f},
                             belly);
    GameObject& neck = scene.CreateObject("Neck", &body.transform());
    neck.transform().SetLocalPosition({0, 1.15f, 0.55f});
    engine::AddPrimitivePart(neck, "Head", PrimitiveType::Cube, {0, 0.25f, 0.3f}, {0.42f, 0.4f, 0.62f}, skin);
    engine::AddPrimitivePart(neck, "Jaw", PrimitiveType::Cube, {0, 0.08f, 0.38f}, {0.36f, 0.14f, 0.5f},
                             belly);
    engine::AddPrimitivePart(neck, "EyeL", PrimitiveType::Sphere, {-0.19f, 0.33f, 0.45f},
                             Vector3::One() * 0.09f, eye);
    engine::AddPrimitivePart(neck, "EyeR", PrimitiveType::Sphere, {0.19f, 0.33f, 0.45f},
                             Vector3::One() * 0.09f, eye);
    GameObject& tailRoot = scene.CreateObject("Tail", &body.transform());
    tailRoot.transform().SetLocalPosition({0, 0.95f, -0.55f});
    engine::AddPrimitivePart(tailRoot, "TailCone", PrimitiveType::Cone, {0, 0.55f, 0}, {0.45f, 1.1f, 0.38f},
                             skin);
    auto& walker = root.AddComponent<StressWalker>();
    const float legX[4] = {-0.28f, 0.28f, -0.28f, 0.28f}, legZ[4] = {0.3f, 0.3f, -0.3f, -0.3f};
    for (int i = 0; i < 4; ++i) {
        GameObject& hip = scene.CreateObject("Hip", &body.transform());
        hip.transform().SetLocalPosition({legX[i], 0.75f, legZ[i]});
        engine::AddPrimitivePart(hip, "Leg", PrimitiveType::Cylinder, {0, -0.38f, 0}, {0.2f, 0.38f, 0.2f},
                                 skin);
        walker.legs[i] = &hip.transform();
    }
    walker.tail = &tailRoot.transform();
    walker.head = &neck.transform();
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
        const float cell = 2.0f, half = cell * (samples - 1) * 0.5f;
        std::vector<float> heights;
        for (int z = 0; z < samples; ++z)
            for (int x = 0; x < samples; ++x) {
                float wx = static_cast<float>(x) * cell - half, wz = static_cast<float>(z) * cell - half;
                float d = std::sqrt(wx * wx + wz * wz);
                float hill =
                    std::sin(wx * 0.08f) * std::cos(wz * 0.07f) * 2.5f + std::sin(wx * 0.21f + wz * 0.13f);
                heights.push_back(engine::Mathf::Clamp01((d - 32.0f) / 20.0f) * (hill + 1.5f));
            }
        GameObject& ground = scene.CreateObject("Ground");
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

    const Kind kinds[3] = {{Color::Hex(0x5f8f3e), Color::Hex(0xd8cf9a), 1.0f},
                           {Color::Hex(0xb5653a), Color::Hex(0xf0d6a8), 1.5f},
                           {Color::Hex(0x4d6f8f), Color::Hex(0xc9d6de), 0.8f}};
    auto eye = Material::Create(Color::Hex(0x1a1a1a));
    std::shared_ptr<Material> skins[3], bellies[3];
    for (int k = 0; k < 3; ++k) {
        skins[k] = Material::Create(kinds[k].skin);
        bellies[k] = Material::Create(kinds[k].belly);
    }
    for (int i = 0; i < creatures; ++i) {
        const int k = i % 3;
        GameObject& c = MakeCreature(scene, kinds[k], skins[k], bellies[k], eye);
        auto* w = c.GetComponent<StressWalker>();
        w->radius = engine::Random::Range(3.0f, 28.0f);
        w->phase = engine::Random::Range(0.0f, 6.283f);
        w->speed = (engine::Random::Range(0, 2) == 0 ? 1.0f : -1.0f) * 1.6f / w->radius;
        w->stride = 7.0f / kinds[k].scale;
        engine::GameObject& hp = engine::BuildUi(scene, bar, &c.transform());
        hp.transform().SetLocalPosition({0, 2.1f * kinds[k].scale, 0});
    }

    auto bark = Material::Create(Color::Hex(0x7a5535));
    auto leaves = Material::Create(Color::Hex(0x3f7d3a));
    auto stone = Material::Create(Color::Hex(0x9a968c));
    for (int i = 0; i < 60; ++i) {
        Vector3 p(engine::Random::Range(-60.0f, 60.0f), 0, engine::Random::Range(-60.0f, 60.0f));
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
    ps.settings.rate = 30;
    ps.settings.burstCount = 0;
    ps.settings.startLifetime = 1.5f;
    ps.settings.startSpeed = 1.5f;
    ps.settings.startSize = 0.6f;
    ps.settings.startColor = Color::Hex(0xe8e4da, 0.7f);
    ps.Play();
}

} // namespace holdout::window
