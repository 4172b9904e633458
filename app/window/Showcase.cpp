#include "app/window/Showcase.h"

#include "engine/assets/Json.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiBuilder.h"
#include "game/Level/WorldEventsBuilder.h"
#include "engine/physics/Collider.h"
#include "game/Manager/GameManager.h"
#include "game/SeeThrough/CameraSeeThrough.h"
#include "game/SeeThrough/PlayerSeeThrough.h"
#include "game/SeeThrough/SeeThroughParent.h"
#include "game/Ui/TrigerTip.h"
#include "game/TimeWeatherManager/TimeWeatherManager.h"

namespace holdout::window {
namespace {

using engine::Color;
using engine::Vector3;

void Night(engine::Scene& scene) {
    // On the ground at once, under a night of its own: the level's clock stands still.
    Quarn::Level::SkipArrival(scene);
    if (auto* clock = scene.FindObjectOfType<Quarn::TimeWeatherManager::TimeWeatherManager>(true))
        clock->SetEnabled(false);
    for (engine::Light* light : scene.FindObjectsOfType<engine::Light>())
        if (light->type == engine::LightType::Directional) light->intensity = 0.05f;
    engine::RenderSettings::SetAmbientIntensity(0.12f);
    engine::RenderSettings::SetFogColor(Color::Hex(0x0b1020));
    engine::RenderSettings::SetSkyColor(Color::Hex(0x05070d));
    engine::RenderSettings::SetFogDistances(25, 90);
    engine::RenderSettings::SetFogDensity(0.8f);

    const Quarn::Manager::GameManager* game = Quarn::Manager::GameManager::Instance;
    engine::GameObject* player = game ? game->Player.Get() : scene.FindWithTag("Player");
    const Vector3 at = player ? player->transform().position() : Vector3();

    engine::GameObject& lamp = scene.CreateObject("ShowcaseSpotLight");
    lamp.transform().SetPosition(at + Vector3(0, 7, 0));
    lamp.transform().SetEulerAngles({90, 0, 0});
    auto& spot = lamp.AddComponent<engine::Light>();
    spot.type = engine::LightType::Spot;
    spot.color = Color::Hex(0xffe2a8);
    spot.intensity = 4;
    spot.range = 16;
    spot.spotAngle = 55;
    spot.shadows = false;

    engine::GameObject& rainObject = scene.CreateObject("ShowcaseRain");
    auto& rain = rainObject.AddComponent<engine::ParticleSystem>();
    rain.settings = engine::ReadParticleSettings(engine::ParseJson(R"({
        "looping": true, "duration": 1, "burst": 0, "rate": 2500, "maxParticles": 3000,
        "shape": "box", "box": [44, 0, 30], "direction": [0.15, -1, 0], "speed": [20, 24], "lifetime": 1.1,
        "size": 0.05, "stretch": 0.04, "gravity": 0, "drag": 0, "color": "#e6eeff",
        "sizeOverLife": [[0, 1]], "colorOverLife": [[0, "#ffffff00"], [0.1, "#ffffffd0"], [1, "#ffffffd0"]] })",
                                                                   "showcase rain"));
    if (player) rain.follow = &player->transform();
    rain.followOffset = {0, 18, 0};
    // The same streaks whatever else the level holds.
    rain.SetSeed(12345);
    rain.Play();

    engine::BuildUi(scene, engine::ParseJson(R"({ "name": "ShowcaseUi",
        "canvas": { "mode": "screen", "referenceResolution": [1280, 720], "match": 1, "sortingOrder": 50 },
        "stretch": true,
        "children": [ { "name": "Blur", "anchor": [0, 1], "pivot": [0, 1], "position": [24, -210],
                        "size": [320, 170],
                        "image": { "color": "#ffffff", "raycastTarget": false,
                                   "material": { "shader": "UI/Blur", "floats": { "_Radius": 12 } } } },
                      { "name": "Heartbeat", "anchor": [0, 1], "pivot": [0, 1], "position": [24, -80],
                        "size": [320, 110],
                        "image": { "color": "#30ff50", "raycastTarget": false,
                                   "material": { "shader": "UI/Heartbeat",
                                                 "floats": { "_Speed": 0.8, "_Range": 0.8, "_Width": 0.08 } } } } ] })",
                                             "showcase ui"),
                    nullptr);
}

// A glowing red block on a stage far below the map, seen by an off-screen camera drawing only the stage's
// layer into a texture that a UI image at the top shows: the main menu's character preview in small.
void Preview(engine::Scene& scene) {
    constexpr int kStageLayer = 8;
    engine::GameObject& stage = scene.CreateObject("ShowcasePreviewStage");
    stage.SetLayer(kStageLayer);
    stage.transform().SetPosition({0, -200, 0});
    auto glow = engine::Material::Create(Color::Hex(0x401010));
    glow->EnableKeyword(engine::Material::kEmission);
    glow->SetColor("_EmissionColor", Color::Hex(0xff2020));
    engine::AddPrimitivePart(stage, "Block", engine::PrimitiveType::Cube, {0, 0, 0}, {1.2f, 1.2f, 1.2f}, glow,
                             engine::Quaternion::Euler(20, 35, 0));

    engine::GameObject& eye = scene.CreateObject("ShowcasePreviewCamera");
    eye.transform().SetPosition({0, -200, -4});
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.fieldOfView = 40;
    camera.targetTexture = engine::RenderTexture::Create(256, 256);
    camera.cullingMask = 1u << kStageLayer;

    engine::GameObject& ui = engine::BuildUi(scene, engine::ParseJson(R"({ "name": "ShowcasePreviewUi",
        "canvas": { "mode": "screen", "referenceResolution": [1280, 720], "match": 1, "sortingOrder": 51 },
        "stretch": true,
        "children": [ { "name": "Preview", "anchor": [0.5, 1], "pivot": [0.5, 1], "position": [260, -20],
                        "size": [180, 180], "image": { "raycastTarget": false } } ] })",
                                                                     "showcase preview"),
                                              nullptr);
    ui.transform().Find("Preview")->gameObject().GetComponent<engine::Image>()->SetTexture(camera.targetTexture);
}

// The player on the ground floor of the map's tallest storeyed house. With the see-through the storeys
// above the cut and the roof are not drawn and the player shows from above; "house-roof" turns the
// see-through off, so the roof hides the player (what the picture would be without it).
void House(engine::Scene& scene, bool seeThrough) {
    Quarn::SeeThrough::SeeThroughParent* tallest = nullptr;
    float top = 0;
    for (auto* house : scene.FindObjectsOfType<Quarn::SeeThrough::SeeThroughParent>())
        if (auto* volume = house->GetComponent<engine::BoxCollider>(); volume && volume->size().y > top)
            tallest = house, top = volume->size().y;
    const Quarn::Manager::GameManager* game = Quarn::Manager::GameManager::Instance;
    engine::GameObject* player = game ? game->Player.Get() : scene.FindWithTag("Player");
    // Moved before the landing is skipped, so that the parachute comes down where the player now is.
    if (tallest && player) player->transform().SetPosition(tallest->transform().position() + Vector3(0, 0.05f, 0));
    Quarn::Level::SkipArrival(scene);
    if (seeThrough) return;
    for (auto* house : scene.FindObjectsOfType<Quarn::SeeThrough::SeeThroughParent>()) house->SetEnabled(false);
    for (auto* eye : scene.FindObjectsOfType<CameraSeeThrough>()) eye->SetEnabled(false);
    if (auto* cut = player->GetComponent<Quarn::SeeThrough::PlayerSeeThrough>()) cut->SetEnabled(false);
}

// A flat, glowing blue wall in the open a few metres in front of the player, cut 2 m above its foot: the
// cut's soft edge, seen from the game's camera, for the pixel test of its fade.
void Cut(engine::Scene& scene) {
    Quarn::Level::SkipArrival(scene);
    // No hint sign in front of the wall.
    for (auto* tip : scene.FindObjectsOfType<Quarn::Ui::TrigerTip>()) tip->gameObject().SetActive(false);
    const Quarn::Manager::GameManager* game = Quarn::Manager::GameManager::Instance;
    engine::GameObject* player = game ? game->Player.Get() : scene.FindWithTag("Player");
    const Vector3 at = player ? player->transform().position() : Vector3();
    auto blue = engine::Material::Create(Color::Hex(0x1030c0));
    blue->EnableKeyword(engine::Material::kEmission);
    blue->SetColor("_EmissionColor", Color::Hex(0x2050ff));
    blue->SetFloat("_Height", 2);
    blue->SetFloat("_HeightOrigin", at.y);
    engine::GameObject& wall = scene.CreateObject("ShowcaseCutWall");
    wall.transform().SetPosition(at + Vector3(0, 0, 4));
    engine::AddPrimitivePart(wall, "Wall", engine::PrimitiveType::Cube, {0, 2, 0}, {9, 4, 0.2f}, blue,
                             engine::Quaternion::Identity());
}

} // namespace

bool AddShowcase(engine::Scene& scene, std::string_view name) {
    if (name == "night") {
        Night(scene);
        Preview(scene);
    } else if (name == "house" || name == "house-roof") {
        House(scene, name == "house");
    } else if (name == "cut") {
        Cut(scene);
    } else {
        return false;
    }
    return true;
}

} // namespace holdout::window
