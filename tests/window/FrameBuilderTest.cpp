// The renderer's CPU half: what gets drawn, in how many batches, and with which per-instance values.
#include "app/window/FrameBuilder.h"
#include "engine/input/Input.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

using engine::Color;
using engine::Material;
using engine::PrimitiveType;
using engine::Vector3;
using holdout::window::Bucket;
using holdout::window::FrameBuilder;

// Gives each test a scene with one tilted main camera and one builder. Tests place objects, call
// Build and read the builder's lists and setup. GoogleTest makes a new fixture for every test, but
// within a test the same builder serves each Build, so whatever it keeps between frames is
// exercised too.
class FrameBuilderTest : public testing_support::SceneFixture {
protected:
    // The screen size matches the 1280 by 720 that Build passes. The camera stands 20 up and looks
    // 60 degrees down, so its centre ray meets the ground at z = -12 + 20 / tan 60, about -0.45.
    // That is why objects near the origin count as in view throughout these tests.
    FrameBuilderTest() {
        engine::Input::SetScreenSize({1280, 720});
        engine::GameObject& cam = Create("Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 20, -12});
        cam.transform().SetEulerAngles({60, 0, 0});
        cam.AddComponent<engine::Camera>().fieldOfView = 40;
    }
    // Returns the part, not the model. Every call makes a new root at the given place and hangs
    // the part on it with no offset, so a test can move either the part itself or, through
    // parent(), the whole model.
    engine::GameObject& Part(Vector3 at, PrimitiveType type, std::shared_ptr<Material> m) {
        engine::GameObject& root = Create("Model");
        root.transform().SetPosition(at);
        return engine::AddPrimitivePart(root, "Part", type, Vector3::Zero(), Vector3::One(), std::move(m));
    }
    // Null means the mesh has no bucket at all, while a bucket that is found may still hold empty
    // lists, so tests for absence accept both. The pointer leads into the builder's own map, so
    // look the bucket up again after another Build.
    const Bucket* BucketOf(PrimitiveType type) {
        auto it = builder.buckets().find(engine::Mesh::Primitive(type)->id());
        return it == builder.buckets().end() ? nullptr : &it->second;
    }
    void Build() { builder.Build(&scene(), 1280, 720); }
    FrameBuilder builder;
};

// The spheres share one material and the cubes each get their own, so the two cases together show
// that batches follow the mesh and not the material.
TEST_F(FrameBuilderTest, OneBatchPerMeshWhateverTheNumberOfCreatures) {
    auto skin = Material::Create(Color::Green());
    for (int i = 0; i < 200; ++i)
        Part({static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20)}, PrimitiveType::Sphere, skin);
    // x runs from -5 to 4 and z stays at 2, so the 50 cubes stand on only ten spots, five to a
    // spot. All 50 must still be listed, as equal positions are not merged.
    for (int i = 0; i < 50; ++i)
        Part({static_cast<float>(i % 10) - 5, 0, 2}, PrimitiveType::Cube, Material::Create(Color::Red()));
    Build();
    ASSERT_NE(BucketOf(PrimitiveType::Sphere), nullptr);
    EXPECT_EQ(BucketOf(PrimitiveType::Sphere)->opaque.size(), 200u);
    EXPECT_EQ(BucketOf(PrimitiveType::Cube)->opaque.size(), 50u)
        << "own materials still share the mesh's batch";
    size_t batches = 0;
    // Counts only buckets with something opaque in them, so an empty bucket would not add to the
    // two expected.
    for (auto& [id, b] : builder.buckets())
        batches += !b.opaque.empty();
    EXPECT_EQ(batches, 2u);
    EXPECT_EQ(builder.instancesDrawn(), 250);
}

TEST_F(FrameBuilderTest, ObjectsOutsideTheViewAreNotDrawnButMayStillCastShadows) {
    Part({0, 0, 0}, PrimitiveType::Cube, Material::Create(Color::White()));
    Part({0, 0, -200}, PrimitiveType::Cube, Material::Create(Color::White())); // behind the camera, far
    Part({300, 0, 10}, PrimitiveType::Cube, Material::Create(Color::White())); // far to the right
    Build();
    const Bucket* cubes = BucketOf(PrimitiveType::Cube);
    ASSERT_NE(cubes, nullptr);
    EXPECT_EQ(cubes->opaque.size(), 1u);
    // Culling is counted against the camera's view alone; the shadow list is filled by a separate
    // test, checked below.
    EXPECT_EQ(builder.renderersCulled(), 2);
    // Element 12 is the x translation of the model matrix, 0 for the cube at the origin, where the
    // one on the right would give 300.
    EXPECT_NEAR(cubes->opaque[0].model[12], 0.0f, 1e-5f);
    EXPECT_EQ(cubes->shadow.size(), 1u) << "only what lies in the shadow box casts";
}

// One builder sees the same part through four frames, so bounds remembered from an earlier frame
// must follow both a change of the parent's position and a change of the part's own scale.
TEST_F(FrameBuilderTest, CullingFollowsAPartThatMovesOrGrows) {
    engine::GameObject& part = Part({300, 0, 10}, PrimitiveType::Cube, Material::Create(Color::White()));
    Build();
    EXPECT_EQ(builder.instancesDrawn(), 0);
    part.transform().parent()->SetPosition({0, 0, 0}); // its model walks into view
    Build();
    EXPECT_EQ(builder.instancesDrawn(), 1);
    part.transform().parent()->SetPosition({40, 0, 10});
    Build();
    EXPECT_EQ(builder.instancesDrawn(), 0) << "just off the right edge";
    // The position stays as it was in the frame before, so only the larger bounds can bring the
    // part back into view.
    part.transform().SetLocalScale(Vector3::One() * 30); // grown big enough to reach back in
    Build();
    EXPECT_EQ(builder.instancesDrawn(), 1);
}

TEST_F(FrameBuilderTest, APartThatLeavesItsModelIsFollowedAtOnce) {
    engine::GameObject& part = Part({300, 0, 10}, PrimitiveType::Cube, Material::Create(Color::White()));
    Build();
    // A second Build with nothing changed, so the move below comes after a frame in which the part
    // was at rest.
    Build();
    EXPECT_EQ(builder.instancesDrawn(), 0);
    part.transform().SetPosition({0, 0, 0}); // the part alone comes into view; its model stays far away
    Build();
    EXPECT_EQ(builder.instancesDrawn(), 1);
    // Hung from another model, a part far away is drawn where that model takes it.
    engine::GameObject& far = Part({-300, 0, 10}, PrimitiveType::Sphere, Material::Create(Color::White()));
    Build();
    // Either answer will do: no bucket for spheres, or one with nothing opaque in it.
    EXPECT_TRUE(BucketOf(PrimitiveType::Sphere) == nullptr ||
                BucketOf(PrimitiveType::Sphere)->opaque.empty());
    // With false the part keeps its local offset, which is zero, so it jumps from x -300 to where
    // the cube now stands, at the origin. Keeping its world place would leave it out of view.
    far.transform().SetParent(&part.transform(), false);
    Build();
    ASSERT_NE(BucketOf(PrimitiveType::Sphere), nullptr);
    EXPECT_EQ(BucketOf(PrimitiveType::Sphere)->opaque.size(), 1u);
}

// With the sun 45 degrees down, a ball 6 up throws its shadow 6 along the ground. At yaw 0 that is
// from z -13 to -7, inside the view; at yaw 180 it is to z -19, further behind the camera. The
// ball itself lies about 94 degrees down from the camera, 34 away from the centre ray.
TEST_F(FrameBuilderTest, ShadowsThatFallIntoViewAreCastFromOutsideIt) {
    engine::GameObject& sun = Create("Sun");
    sun.AddComponent<engine::Light>();
    // Above and behind the camera's feet: out of view, but its shadow may reach the near edge of the view.
    Part({0, 6, -13}, PrimitiveType::Sphere, Material::Create(Color::White()));
    const struct {
        float yaw;
        bool casts;
    } cases[] = {{0, true}, {180, false}};
    for (const auto& c : cases) {
        sun.transform().SetEulerAngles({45, c.yaw, 0});
        Build();
        const Bucket* spheres = BucketOf(PrimitiveType::Sphere);
        EXPECT_TRUE(spheres == nullptr || spheres->opaque.empty()) << "the ball itself is out of view";
        // A missing bucket counts as casting nothing, so the null test must come before the list
        // is read.
        EXPECT_EQ(spheres != nullptr && !spheres->shadow.empty(), c.casts) << "sun turned " << c.yaw;
    }
}

// Walks a grid of ground points one unit apart, keeps those the camera sees, and demands that each
// also falls inside the light's box. A box fitted too tightly would leave visible ground without
// shadows.
TEST_F(FrameBuilderTest, TheShadowBoxHugsTheGroundInView) {
    Build();
    const holdout::window::FrameSetup& frame = builder.setup();
    int seen = 0;
    for (float x = -60; x <= 60; x += 1)
        for (float z = -60; z <= 60; z += 1) {
            const engine::Vector4 v = frame.viewProj * engine::Vector4{x, 0, z, 1};
            // A point is in view when x and y lie within plus or minus w. Points with w at or
            // below zero are behind the camera and must go first, since the comparison means
            // nothing for them.
            if (v.w <= 0 || std::abs(v.x) > v.w || std::abs(v.y) > v.w) continue;
            ++seen;
            const engine::Vector4 l = frame.lightViewProj * engine::Vector4{x, 0, z, 1};
            // The light's x and y are compared with 1 directly, without dividing by w, as its
            // projection is a box and not a cone. The extra 0.001 allows for rounding.
            EXPECT_LE(std::abs(l.x), 1.001f) << "ground in view at " << x << ", " << z << " has no shadow";
            EXPECT_LE(std::abs(l.y), 1.001f) << "ground in view at " << x << ", " << z << " has no shadow";
        }
    // Without this the loops could pass having found no ground in view at all.
    EXPECT_GT(seen, 200);
    // Ground well behind the camera's feet is outside the box (the fixed box round the focus held it).
    const engine::Vector4 behind = frame.lightViewProj * engine::Vector4{0, 0, -30, 1};
    // Being past the edge on one axis is enough to be outside, hence the larger of the two.
    EXPECT_GT(std::max(std::abs(behind.x), std::abs(behind.y)), 1.0f);

    // Looking at the horizon, the box is as wide as it may be, no wider.
    holdout::window::CameraView horizon;
    // Only 2 above the ground and looking level, the camera sees ground without end, so the limit
    // must bound the box and not the view.
    horizon.position = {0, 2, 0};
    const auto box = holdout::window::FitShadowBox(horizon, 16.0f / 9.0f, engine::Matrix4x4());
    for (float side : {box.left, box.right, box.bottom, box.top})
        EXPECT_LE(std::abs(side), holdout::window::kShadowHalfExtent);
    // Guards against a box that keeps within the limit by collapsing to nothing.
    EXPECT_GT(box.right - box.left, 1.0f);
}

// Each material goes on a different mesh, so every bucket holds one instance and at(0) is sure to
// be the one meant.
TEST_F(FrameBuilderTest, MaterialValuesReachTheInstance) {
    auto tinted = Material::Create(Color(1, 1, 1));
    // The base colour is white, so the zero green checked below can only come from this value.
    tinted->SetColor("_fColor", Color(1, 0, 0));
    auto glowing = Material::Create(Color::Hex(0x204060));
    glowing->EnableKeyword(Material::kEmission);
    glowing->SetColor("_EmissionColor", Color(0, 0, 1));
    auto glass = Material::Create(Color(1, 1, 1, 0.4f));
    auto cut = Material::Create(Color::White());
    cut->SetFloat("_Height", 2.5f);
    Part({0, 0, 0}, PrimitiveType::Cube, tinted);
    Part({1, 0, 0}, PrimitiveType::Sphere, glowing);
    // Two separate rules meet here: the alpha of 0.4 sends the cylinder to the transparent list,
    // and castShadows keeps it out of the shadow list.
    Part({2, 0, 0}, PrimitiveType::Cylinder, glass).GetComponent<engine::MeshRenderer>()->castShadows = false;
    Part({3, 1, 0}, PrimitiveType::Cone, cut);
    Build();
    const auto& red = BucketOf(PrimitiveType::Cube)->opaque.at(0);
    EXPECT_EQ(red.color[1], 0.0f);
    EXPECT_EQ(red.color[0], 1.0f);
    EXPECT_EQ(red.params[0], 1e9f) << "no \"_Height\": never cut";
    const auto& glow = BucketOf(PrimitiveType::Sphere)->opaque.at(0);
    EXPECT_EQ(glow.emission[2], 1.0f);
    const Bucket* cylinders = BucketOf(PrimitiveType::Cylinder);
    EXPECT_TRUE(cylinders->opaque.empty());
    ASSERT_EQ(cylinders->transparent.size(), 1u);
    EXPECT_TRUE(cylinders->shadow.empty());
    // The height is set relative to the object but reaches the instance in world space: 2.5 + 1 =
    // 3.5.
    EXPECT_NEAR(BucketOf(PrimitiveType::Cone)->opaque.at(0).params[0], 3.5f, 1e-5f)
        << "2.5 above the origin at y 1";
    cut->SetFloat("_Height", 0.0f);
    Build();
    // Read as an ordinary height, 0 would give 0 + 1 = 1 and cut the cone at its origin. A value
    // above 1.5 shows that 0 means no cut.
    EXPECT_GT(BucketOf(PrimitiveType::Cone)->opaque.at(0).params[0], 1.5f) << "0 leaves the object whole";
}

// A pitch of 90 degrees points the light straight down, so its direction has y -1. White at
// intensity 0.5 gives red 0.5, while the default sun gives 0.8, so the last check can tell a
// disabled light from one still in use.
TEST_F(FrameBuilderTest, SunComesFromTheFirstDirectionalLight) {
    engine::GameObject& sun = Create("Sun");
    sun.transform().SetEulerAngles({90, 0, 0});
    auto& light = sun.AddComponent<engine::Light>();
    light.intensity = 0.5f;
    light.color = Color::White();
    Build();
    EXPECT_NEAR(builder.setup().sunDirection.y, -1.0f, 1e-4f);
    EXPECT_NEAR(builder.setup().sunColor.r, 0.5f, 1e-5f);
    light.SetEnabled(false);
    Build();
    EXPECT_NEAR(builder.setup().sunColor.r, Color::Hex(0xfff1dc).r * 0.8f, 1e-5f) << "the default sun";
}

// Covers three rules in turn: a lamp whose reach is out of view is dropped, an inactive object
// gives no light, and when too many remain the nearest are kept, in order.
TEST_F(FrameBuilderTest, PointLightsInViewReachTheFrameNearestFirstAndAtMostEight) {
    auto lamp = [&](Vector3 at, float intensity) -> engine::Light& {
        engine::GameObject& go = Create("Lamp");
        go.transform().SetPosition(at);
        auto& light = go.AddComponent<engine::Light>();
        light.type = engine::LightType::Point;
        light.color = Color::White();
        light.intensity = intensity;
        light.range = 4;
        return light;
    };
    // The camera looks at the ground around the origin; one lamp is far behind it.
    engine::Light& flash = lamp({0, 1, 0}, 2);
    lamp({0, 1, -200}, 1);
    Build();
    ASSERT_EQ(builder.setup().pointLights.size(), 1u);
    EXPECT_NEAR(builder.setup().pointLights[0].color.r, 2.0f, 1e-5f) << "colour times intensity";
    EXPECT_NEAR(builder.setup().pointLights[0].range, 4.0f, 1e-5f);
    flash.gameObject().SetActive(false); // a muzzle flash goes out
    Build();
    EXPECT_TRUE(builder.setup().pointLights.empty());
    flash.gameObject().SetActive(true);
    // With the flash at x 0 this makes eleven lamps in view, more than the frame takes.
    for (int i = 1; i <= 10; ++i)
        lamp({static_cast<float>(i), 1, 0}, 1);
    Build();
    ASSERT_EQ(builder.setup().pointLights.size(), static_cast<size_t>(holdout::window::kMaxPointLights));
    EXPECT_NEAR(builder.setup().pointLights[0].position.x, 0.0f, 1e-4f) << "the one at the centre is kept";
    // The eight nearest stand at x 0 to 7. The bound would catch a lamp at 9 or 10 kept in place
    // of a nearer one.
    for (const auto& p : builder.setup().pointLights)
        EXPECT_LT(p.position.x, 8.5f);
}

// The light takes its direction from the object's rotation and its cone from spotAngle, which is
// the full angle. 60 degrees therefore gives an outer edge at 30 from the axis, a cosine of about
// 0.866.
TEST_F(FrameBuilderTest, SpotLightsShineAlongTheirObjectWithTheirConeNearestFirstAndAtMostFour) {
    auto spot = [&](Vector3 at) -> engine::Light& {
        engine::GameObject& go = Create("Flashlight");
        go.transform().SetPosition(at);
        go.transform().SetEulerAngles({90, 0, 0}); // straight down
        auto& light = go.AddComponent<engine::Light>();
        light.type = engine::LightType::Spot;
        light.color = Color(1, 0.5f, 0.25f);
        light.intensity = 2;
        light.range = 12;
        light.spotAngle = 60;
        return light;
    };
    spot({0, 3, 0});
    Build();
    ASSERT_EQ(builder.setup().spotLights.size(), 1u);
    EXPECT_TRUE(builder.setup().pointLights.empty()) << "a spot is not a point light";
    const auto& s = builder.setup().spotLights[0];
    EXPECT_NEAR(s.direction.y, -1, 1e-4f);
    EXPECT_NEAR(s.color.g, 1.0f, 1e-5f);
    EXPECT_NEAR(s.cosOuter, std::cos(30 * engine::kDeg2Rad), 1e-4f);
    // A larger cosine is a smaller angle, so the inner edge lies inside the outer one.
    EXPECT_GT(s.cosInner, s.cosOuter) << "a soft edge inside the cone";
    // Adds spots at x 2 to 12, seven in all with the first, so the limit has to drop some.
    for (int i = 1; i <= 6; ++i) spot({static_cast<float>(i) * 2, 3, 0});
    Build();
    ASSERT_EQ(builder.setup().spotLights.size(), static_cast<size_t>(holdout::window::kMaxSpotLights));
    EXPECT_NEAR(builder.setup().spotLights[0].position.x, 0.0f, 1e-4f);
}

// Stage and sphere stand 200 below the ground, where the main camera cannot see them. The given
// view looks along z from 5 behind the stage, so both are in front of it and only the mask can
// separate them.
TEST_F(FrameBuilderTest, AnOffScreenViewGathersOnlyTheLayersOfItsMaskFromItsOwnCamera) {
    engine::GameObject& stage = Create("Stage");
    stage.SetLayer(8);
    stage.transform().SetPosition({0, -200, 0});
    // No material is given, and the block must still be drawn.
    engine::AddPrimitivePart(stage, "Block", PrimitiveType::Cube, {0, 0, 0}, Vector3::One(), nullptr);
    engine::GameObject& other = Create("Other");
    other.transform().SetPosition({0, -200, 1});
    engine::AddPrimitivePart(other, "Block", PrimitiveType::Sphere, {0, 0, 0}, Vector3::One(), nullptr);
    holdout::window::CameraView view;
    view.position = {0, -200, -5};
    view.rotation = engine::Quaternion::Identity();
    // The mask has one bit for each layer, so 1u << 8 lets through layer 8 alone and ~0u below
    // lets through all of them.
    builder.BuildView(&scene(), 256, 256, view, 1u << 8);
    EXPECT_EQ(builder.instancesDrawn(), 1) << "the stage's block, not the other layer's sphere";
    EXPECT_NEAR(builder.setup().camera.position.y, -200, 1e-4f);
    builder.BuildView(&scene(), 256, 256, view, ~0u);
    // The sphere stands behind the block and still counts: being hidden by another object does not
    // cull it.
    EXPECT_EQ(builder.instancesDrawn(), 2);
    Build();
    EXPECT_EQ(builder.instancesDrawn(), 0) << "the main view, up above, sees neither";

    // A camera with a target texture is never the main camera.
    auto& eye = Create("Eye").AddComponent<engine::Camera>();
    eye.targetTexture = engine::RenderTexture::Create(64, 64);
    EXPECT_NE(engine::Camera::Main(), &eye);
    // A texture with no width, or with a side one past the limit, is refused with null instead of
    // being made.
    EXPECT_EQ(engine::RenderTexture::Create(0, 64), nullptr);
    EXPECT_EQ(engine::RenderTexture::Create(64, engine::RenderTexture::kMaxSide + 1), nullptr);
}

// The terrain's corner is at -20 and it is 40 wide, so a mesh centred on its own origin must be
// placed at -20 + 40 / 2 = 0 and reach 20 to each side.
TEST_F(FrameBuilderTest, PhysicsTerrainIsTheGroundAndIsBuiltOnce) {
    engine::GameObject& ground = Create("Terrain");
    ground.transform().SetPosition({-20, 0, -20});
    ground.AddComponent<engine::Terrain>().SetFlat(40, 40, 2);
    Build();
    const Bucket* terrain = nullptr;
    // The test does not know the id of the terrain's mesh, but with nothing else in the scene the
    // one bucket with opaque instances must be it.
    for (auto& [id, b] : builder.buckets())
        if (!b.opaque.empty()) terrain = &b;
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->opaque.size(), 1u);
    EXPECT_NEAR(terrain->opaque[0].model[12], 0.0f, 1e-4f) << "the centred mesh sits over the height map";
    EXPECT_NEAR(terrain->mesh->boundsMax().x, 20.0f, 1e-4f);
    const engine::Mesh* first = terrain->mesh.get();
    Build();
    size_t withGround = 0;
    for (auto& [id, b] : builder.buckets())
        if (!b.opaque.empty()) {
            ++withGround;
            EXPECT_EQ(b.mesh.get(), first) << "an unchanged terrain keeps its mesh";
        }
    // Exactly one bucket, so the loop above did compare a mesh and no second ground was added
    // beside the first.
    EXPECT_EQ(withGround, 1u);
}

// Three points make two segments, and two triangles of three vertices each make 12 vertices.
TEST_F(FrameBuilderTest, LinesBecomeUnlitGeometryAndParticlesInstances) {
    auto& line = Create("Beam").AddComponent<engine::LineRenderer>();
    line.SetPositions({{0, 1, 0}, {2, 1, 0}, {4, 1, 0}});
    Build();
    EXPECT_EQ(builder.unlit().size(), 2u * 6u) << "two segments, two triangles each";

    engine::GameObject& fx = Create("Fx");
    auto& ps = fx.AddComponent<engine::ParticleSystem>();
    ps.settings.burstCount = 5;
    // The lifetime of one second far outlasts the short simulation below, so all five particles of
    // the burst are still alive when counted.
    ps.settings.startLifetime = 1;
    Build();
    EXPECT_TRUE(builder.particles().empty()) << "not played yet";
    ps.Play();
    Step(2);
    engine::SimulateParticles(scene(), 1.0f / 60.0f);
    Build();
    EXPECT_EQ(builder.particles().size(), 5u);
    // Particles go to their own list and leave the line's 12 vertices as they were.
    EXPECT_EQ(builder.unlit().size(), 12u);
    fx.SetActive(false);
    Build();
    EXPECT_TRUE(builder.particles().empty());
}

// Many models in and out of view, with meshes and materials of every kind, moved between frames.
class CrowdTest : public FrameBuilderTest {
protected:
    // Builds 160 models of four parts, 480 parts in view and 160 at x 200 to 395, z 150. That
    // gives both builders plenty to draw and plenty to cull.
    CrowdTest() {
        Create("Sun").AddComponent<engine::Light>().transform().SetEulerAngles({50, -35, 0});
        const PrimitiveType types[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder};
        const std::shared_ptr<Material> looks[] = {Material::Create(Color::Green()),
                                                   Material::Create(Color(1, 1, 1, 0.4f)), nullptr};
        auto cut = Material::Create(Color::White());
        cut->SetFloat("_Height", 0.5f);
        // 120 close together in view, 40 far off.
        for (int i = 0; i < 160; ++i) {
            engine::GameObject& root = Create("Model");
            const Vector3 at = i < 120 ? Vector3(static_cast<float>(i % 12) * 1.4f - 8, 0, static_cast<float>(i / 12) * 1.2f - 6)
                                       : Vector3(static_cast<float>(i) * 5 - 400, 0, 150);
            root.transform().SetPosition(at);
            // Mesh and look share the index (i + k) % 3, so among the first three parts cubes are
            // green, spheres are glass and cylinders have no material. The fourth part has the cut
            // material on mesh i % 3, which puts an opaque instance in all three buckets.
            for (int k = 0; k < 4; ++k)
                engine::AddPrimitivePart(root, "Part", types[(i + k) % 3], Vector3(0, static_cast<float>(k), 0),
                                         Vector3::One() * 0.8f, k == 3 ? cut : looks[(i + k) % 3]);
            roots.push_back(&root.transform());
        }
    }
    // Shifts each model by a different amount in x, as the sine depends on its index, so the
    // matrices change from frame to frame and not all alike.
    void Walk(float t) {
        for (size_t i = 0; i < roots.size(); ++i)
            roots[i]->SetPosition(roots[i]->position() + Vector3(std::sin(t + static_cast<float>(i)) * 0.3f, 0, 0.2f));
    }
    // In order of creation, so an index here is the model's i in the constructor. The objects
    // belong to the scene; these are only pointers to them.
    std::vector<engine::Transform*> roots;
};

// Every list of `a` equals the same list of `b`, value for value and in the same order.
void ExpectSameLists(FrameBuilder& a, FrameBuilder& b, int frame) {
    size_t lists = 0;
    for (auto& [id, bucket] : a.buckets()) {
        const auto it = b.buckets().find(id);
        ASSERT_NE(it, b.buckets().end()) << "frame " << frame;
        const Bucket& other = it->second;
        const std::pair<const std::vector<holdout::window::Instance>*, const std::vector<holdout::window::Instance>*>
            pairs[] = {{&bucket.opaque, &other.opaque}, {&bucket.transparent, &other.transparent},
                       {&bucket.shadow, &other.shadow}};
        for (const auto& [x, y] : pairs) {
            // Sizes must match first, because the byte comparison reads as many instances from
            // both lists.
            ASSERT_EQ(x->size(), y->size()) << "frame " << frame;
            if (x->empty()) continue;
            // Compares bytes, which is stricter than comparing floats: 0 and -0 would count as
            // different. It also fails if the same instances come in another order.
            EXPECT_EQ(std::memcmp(x->data(), y->data(), x->size() * sizeof(holdout::window::Instance)), 0)
                << "frame " << frame;
            ++lists;
        }
    }
    // The crowd fills three opaque lists, one transparent list and the shadow lists, so fewer than
    // six would mean the comparison had hardly anything to compare.
    EXPECT_GE(lists, 6u);
    EXPECT_EQ(a.instancesDrawn(), b.instancesDrawn());
    EXPECT_EQ(a.renderersCulled(), b.renderersCulled());
    EXPECT_EQ(a.shadowCasters(), b.shadowCasters());
}

// Both builders read the scene in the same state, since the crowd walks only after the comparison.
// Each keeps its own history over the six frames, so lists reused from earlier frames must agree
// as well.
TEST_F(CrowdTest, WorkersGatherTheSameListsAsOneThread) {
    FrameBuilder alone(0), shared(3);
    for (int frame = 0; frame < 6; ++frame) {
        alone.Build(&scene(), 1280, 720);
        shared.Build(&scene(), 1280, 720);
        ExpectSameLists(alone, shared, frame);
        EXPECT_GT(shared.instancesDrawn(), 2 * holdout::window::kPartsPerRun) << "enough to share out";
        EXPECT_GT(shared.renderersCulled(), 0);
        Walk(static_cast<float>(frame));
    }
}

// Model 70 stands at x 6, z 0, in view, and its first part is a glass sphere, since 70 % 3 is 1.
// The new material is opaque, so the part has to change from the transparent list to the opaque
// one as well as change colour.
TEST_F(CrowdTest, AMaterialSwappedWithoutNoticeIsReadAfresh) {
    FrameBuilder alone(0), shared(3);
    alone.Build(&scene(), 1280, 720);
    // The first frame lets both builders read the old material, so the swap tests what they keep
    // and not a first reading.
    shared.Build(&scene(), 1280, 720);
    // Straight into the slot: neither the registry nor the hierarchy hears of it.
    auto* renderer = roots[70]->children()[0]->gameObject().GetComponent<engine::MeshRenderer>();
    auto fresh = Material::Create(Color(0.25f, 0.5f, 0.75f));
    renderer->materials[0] = fresh;
    for (FrameBuilder* builder : {&alone, &shared}) {
        builder->Build(&scene(), 1280, 720);
        const auto& list = builder->buckets().at(renderer->mesh->id()).opaque;
        // 0.25, 0.5 and 0.75 are exact as floats, so plain equality is enough to find the
        // instance.
        const bool found = std::any_of(list.begin(), list.end(), [](const holdout::window::Instance& i) {
            return i.color[0] == 0.25f && i.color[1] == 0.5f && i.color[2] == 0.75f;
        });
        EXPECT_TRUE(found);
    }
    fresh->SetColor(Color::Red()); // and changed later, after the builder first read it
    for (FrameBuilder* builder : {&alone, &shared}) {
        builder->Build(&scene(), 1280, 720);
        const auto& list = builder->buckets().at(renderer->mesh->id()).opaque;
        // Red has no blue, so an instance still at 0.75 would carry the colour read in the frame
        // before.
        EXPECT_EQ(std::count_if(list.begin(), list.end(),
                                [](const holdout::window::Instance& i) { return i.color[2] == 0.75f; }),
                  0);
    }
}

// Beside carries two callbacks, the preparation and the work that depends on it. Both must have
// run by the time Build returns, since they use locals of this test by reference.
TEST_F(CrowdTest, WorkBesideTheGatheringRunsOnceAfterItsPreparation) {
    for (int workers : {0, 3}) {
        FrameBuilder builder(workers);
        // Atomic because with workers the callbacks may run on different threads. They only count,
        // and the checks wait until Build is over.
        std::atomic<int> prepared = 0, drawn = 0, drawnBeforePrepared = 0;
        const FrameBuilder::Beside beside{[&] { ++prepared; },
                                          [&] {
                                              if (prepared == 0) ++drawnBeforePrepared;
                                              ++drawn;
                                          }};
        builder.Build(&scene(), 1280, 720, beside);
        // Without a scene there is nothing to gather, yet both callbacks must still run, which is
        // why each total is 2.
        builder.Build(nullptr, 1280, 720, beside);
        EXPECT_EQ(prepared, 2);
        EXPECT_EQ(drawn, 2);
        EXPECT_EQ(drawnBeforePrepared, 0);
    }
}

} // namespace
