/*
 * Turns the "world" section of a level into scene objects: a ground of sampled heights with walls
 * round it, a sun, a camera rig, props and a navigation mesh. The order matters. The ground comes
 * first because the start point and the props take their height from it, the start point comes
 * before the camera that follows it, and the props come before navigation, which gathers the box
 * colliders already in the scene.
 */
#include "game/Level/WorldBuilder.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "game/Camera/CameraManager.h"
#include "game/Manager/GameManager.h"

#include <cctype>
#include <cmath>
#include <filesystem>

namespace Quarn::Level {
namespace {

// Gentle hills: each a smooth bump of a height over a radius around a point.
engine::GameObject& BuildGround(engine::Scene& scene, const engine::JsonNode& j) {
    const engine::Vector2 size = j["size"].AsVector2();
    if (size.x < 10 || size.y < 10 || size.x > 2000 || size.y > 2000) j["size"].Fail("expected sizes from 10 to 2000");
    const float cell = j.Float("cellSize", 0.25f, 20.0f);
    // Rounding up and adding one gives enough samples to cover the whole size. A side of 10 with
    // cell 3 gets ceil(3.33) + 1 = 5 samples, which is four cells, so the ground is 12 long.
    const int sx = static_cast<int>(std::ceil(size.x / cell)) + 1, sz = static_cast<int>(std::ceil(size.y / cell)) + 1;
    struct Hill {
        engine::Vector2 at;
        float radius, height;
    };
    std::vector<Hill> hills;
    if (j.Has("hills"))
        for (const engine::JsonNode& h : j["hills"].Elements())
            hills.push_back({h["at"].AsVector2(), h.Float("radius", 0.5f, 1000.0f), h.Float("height", -50.0f, 50.0f)});
    // The requested size is centred on the world's origin, and what the rounding adds lies on the
    // positive side: the side of 10 with cell 3 runs from -5 to 7.
    const engine::Vector3 origin{-size.x / 2, 0, -size.y / 2};
    std::vector<float> heights(static_cast<size_t>(sx * sz));
    for (int z = 0; z < sz; ++z)
        for (int x = 0; x < sx; ++x) {
            engine::Vector2 p{origin.x + x * cell, origin.z + z * cell};
            float h = 0;
            for (const Hill& hill : hills) {
                float d = engine::Vector2::Distance(p, hill.at) / hill.radius;
                // A raised cosine: the full height at the centre (d = 0), half of it at d = 0.5,
                // and zero with no slope at the rim, so a hill meets flat ground without a crease.
                // Overlapping hills add up, and a negative height digs a hollow.
                if (d < 1) h += hill.height * 0.5f * (1 + std::cos(d * engine::kPi));
            }
            heights[static_cast<size_t>(z * sx + x)] = h;
        }
    engine::GameObject& ground = scene.CreateObject("Terrain");
    ground.SetTag(j.String("tag", "Grass"));
    int layer = engine::Layers::NameToLayer(j.String("layer", "Default"));
    if (layer < 0) j["layer"].Fail("no layer is named \"" + j.String("layer") + "\"");
    ground.SetLayer(layer);
    ground.transform().SetPosition(origin);
    ground.AddComponent<engine::Terrain>().SetHeights(sx, sz, cell, std::move(heights));
    ground.AddComponent<engine::TerrainCollider>().navigationStatic = true;
    // Unseen walls along the edges, so that nothing walks, drives or is shoved off the ground and falls
    // for ever (a player down there can no longer be reached, and a game would be won by falling).
    const engine::Vector2 extent{static_cast<float>(sx - 1) * cell, static_cast<float>(sz - 1) * cell};
    // The walls are centred on the ground object's height, so they reach 60 above and 60 below it.
    // Their inner faces lie on the edge of the sampled ground (extent, not size), and the extra 2
    // * kThick of length closes the corners.
    constexpr float kThick = 2, kTall = 120;
    const struct {
        const char* name;
        engine::Vector3 centre, size;
    } edges[] = {
        {"EdgeWest", {-kThick / 2, 0, extent.y / 2}, {kThick, kTall, extent.y + 2 * kThick}},
        {"EdgeEast", {extent.x + kThick / 2, 0, extent.y / 2}, {kThick, kTall, extent.y + 2 * kThick}},
        {"EdgeSouth", {extent.x / 2, 0, -kThick / 2}, {extent.x + 2 * kThick, kTall, kThick}},
        {"EdgeNorth", {extent.x / 2, 0, extent.y + kThick / 2}, {extent.x + 2 * kThick, kTall, kThick}},
    };
    for (const auto& e : edges) {
        engine::GameObject& wall = scene.CreateObject(e.name, &ground.transform());
        wall.SetLayer(layer);
        wall.transform().SetLocalPosition(e.centre);
        auto& box = wall.AddComponent<engine::BoxCollider>();
        box.SetSize(e.size);
        // Marks the wall for BuildNavigation, which takes boxes with this flag into the mesh.
        box.navigationStatic = true;
    }
    return ground;
}

// A missing colour or intensity leaves the light component's own default. The ambient intensity is
// set through a static call on RenderSettings, not on an object of the scene.
void BuildLight(engine::Scene& scene, const engine::JsonNode& j) {
    engine::GameObject& sun = scene.CreateObject("Sun");
    sun.transform().SetEulerAngles(j.Vec3Or("sunEuler", {50, -30, 0}));
    auto& light = sun.AddComponent<engine::Light>();
    light.color = j.ColorOr("sunColor", light.color);
    light.intensity = j.FloatOr("sunIntensity", light.intensity, 0, 10);
    engine::RenderSettings::SetAmbientIntensity(j.FloatOr("ambientIntensity", 1.0f, 0, 10));
}

// Makes two objects: the camera itself, and a rig whose virtual camera follows and looks at the
// focus. Both get the same field of view.
void BuildCamera(engine::Scene& scene, const engine::JsonNode& j, engine::Transform& focus) {
    engine::GameObject& main = scene.CreateObject("Main Camera");
    main.SetTag("MainCamera");
    auto& camera = main.AddComponent<engine::Camera>();
    camera.fieldOfView = j.FloatOr("fieldOfView", 60, 10, 120);

    engine::GameObject& rig = scene.CreateObject("CameraRig");
    auto& virtualCamera = rig.AddComponent<engine::VirtualCamera>();
    virtualCamera.followOffset = j.Vec3Or("offset", virtualCamera.followOffset);
    virtualCamera.fieldOfView = camera.fieldOfView;
    virtualCamera.damping = j.FloatOr("damping", 0.15f, 0, 5);
    virtualCamera.offsetFollowsHeading = j.Bool("offsetFollowsHeading", false);
    virtualCamera.SetFollow(&focus);
    virtualCamera.SetLookAt(&focus);
    auto& manager = rig.AddComponent<Camera::CameraManager>();
    manager.mainCamera = &virtualCamera;
    // Sounds at a position are heard from the camera.
    scene.Service<engine::AudioManager>().SetListener(&main.transform());
}

// Static props: models of a few primitive parts with one solid box, tagged with their surface.
void BuildProps(engine::Scene& scene, const engine::JsonNode& list, const engine::Terrain& ground) {
    // The chosen index is cast to engine::PrimitiveType, so this list must keep the order of that
    // enumeration.
    static const std::vector<std::string_view> shapes = {"Cube", "Sphere", "Capsule", "Cylinder", "Cone"};
    int obstacle = engine::Layers::NameToLayer("Obstacle");
    for (const engine::JsonNode& p : list.Elements()) {
        engine::Vector2 at = p["at"].AsVector2();
        engine::GameObject& prop = scene.CreateObject(p.String("name", "Prop"));
        prop.SetTag(p.String("tag", "Untagged"));
        if (obstacle >= 0) prop.SetLayer(obstacle);
        engine::Vector3 base{at.x, 0, at.y};
        // The prop takes the ground height at its own point and is turned about the vertical
        // alone, so it stays upright on a slope.
        base.y = ground.SampleHeight(base);
        prop.transform().SetPositionAndRotation(base, engine::Quaternion::Euler(0, p.FloatOr("yaw", 0), 0));
        for (const engine::JsonNode& part : p["parts"].Elements()) {
            auto type = static_cast<engine::PrimitiveType>(part["shape"].AsChoice(shapes));
            engine::AddPrimitivePart(prop, part.String("name", "Part"), type, part.Vec3Or("at", {}),
                                     part.Has("size") ? part["size"].AsVector3(0.001f, 1000)
                                                      : engine::Vector3::One(),
                                     engine::Material::Create(part.ColorOr("color", engine::Color::White())),
                                     engine::Quaternion::Euler(part.Vec3Or("euler", {})));
        }
        if (p.Has("solid")) {
            auto& box = prop.AddComponent<engine::BoxCollider>();
            box.SetSize(p["solid"].AsVector3());
            // Raised by half its height, so that the box stands on the prop's base: a solid 3 high
            // is centred at 1.5 and spans 0 to 3.
            box.SetCenter({0, p["solid"].AsVector3().y / 2, 0});
            box.navigationStatic = true;
        }
    }
}

// The navigation mesh over the ground and around the solid props.
void BuildNavigation(engine::Scene& scene, const engine::Terrain& ground, const engine::JsonNode& j) {
    engine::NavBuildInput input;
    const engine::Vector3 origin = ground.transform().position();
    input.areaMin = {origin.x, origin.z};
    input.areaMax = {origin.x + (ground.samplesX() - 1) * ground.cellSize(),
                     origin.z + (ground.samplesZ() - 1) * ground.cellSize()};
    input.height = [&ground](float x, float z) { return ground.SampleHeight({x, 0, z}); };
    input.sampleSpacing = ground.cellSize();
    for (engine::BoxCollider* box : scene.FindObjectsOfType<engine::BoxCollider>()) {
        // The props' solid boxes and the ground's edge walls carry this flag; other box colliders
        // do not shape the mesh.
        if (!box->navigationStatic) continue;
        const engine::Transform& t = box->transform();
        // The centre goes to world space and the size becomes half extents: (2, 3, 4) on an
        // unscaled object gives (1, 1.5, 2).
        input.boxes.push_back({t.TransformPoint(box->center()), engine::Vector3::Scale(box->size(), t.lossyScale()) * 0.5f,
                               t.rotation()});
    }
    engine::NavBuildSettings settings;
    settings.agentRadius = j.FloatOr("agentRadius", settings.agentRadius, 0.1f, 5.0f);
    settings.cellSize = j.FloatOr("cellSize", settings.cellSize, 0.1f, 2.0f);
    auto& world = scene.Service<engine::NavWorld>();
    if (const std::string& cache = engine::Application::CachePath(); !cache.empty()) {
        // One file a scene, named after it in letters, digits, '-' and '_' only.
        std::string name;
        // std::isalnum is undefined for negative char values, hence the cast. Other characters
        // become '_', so a scene "Level 1" gives navigation-Level_1.bake.
        for (char c : scene.name())
            name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
        world.SetBakeFile(std::filesystem::path(cache) / ("navigation-" + name + ".bake"));
    }
    // A complaint of the mesh builder is reported as a content error at the level's navigation
    // section.
    try {
        world.Build(input, settings);
    } catch (const std::invalid_argument& e) {
        j.Fail(std::string("the navigation mesh cannot be built: ") + e.what());
    }
}

} // namespace

void BuildWorld(engine::Scene& scene, const engine::JsonNode& world) {
    engine::GameObject& ground = BuildGround(scene, world["ground"]);
    if (auto* game = Manager::GameManager::Instance) game->CurTerrain = &ground;
    // Without a "light" section the same keys are read from the world section itself; the camera
    // below does likewise.
    BuildLight(scene, world.Has("light") ? world["light"] : world);

    // Where the player lands; the camera looks there until a player exists.
    engine::GameObject& start = scene.CreateObject("PlayerStart");
    // Without a "playerStart" the point is the world's origin, the middle of the requested ground.
    engine::Vector2 at = world.Has("playerStart") ? world["playerStart"].AsVector2() : engine::Vector2{};
    engine::Vector3 startPos{at.x, 0, at.y};
    startPos.y = ground.GetComponent<engine::Terrain>()->SampleHeight(startPos);
    start.transform().SetPosition(startPos);

    BuildCamera(scene, world.Has("camera") ? world["camera"] : world, start.transform());
    if (world.Has("props")) BuildProps(scene, world["props"], *ground.GetComponent<engine::Terrain>());
    if (world.Has("navigation")) BuildNavigation(scene, *ground.GetComponent<engine::Terrain>(), world["navigation"]);
}

} // namespace Quarn::Level
