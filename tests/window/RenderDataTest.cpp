// The render data that game code writes and the renderer reads.
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderRegistry.h"
#include "game/Ui/ScreenshotHandler.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::PrimitiveType;
using engine::Vector3;

// Reading a property that was never set gives a neutral value instead of failing: 0 for a float,
// white for a colour, an empty name for a texture. The material's own tint is kept apart from the
// named properties, so writing green to _fColor leaves color() red.
TEST(Material, AbsentPropertiesReadAsNeutralAndSetOnesAreKept) {
    Material m(Color::Red());
    EXPECT_FALSE(m.HasProperty("_Height"));
    EXPECT_EQ(m.GetFloat("_Height"), 0.0f);
    EXPECT_EQ(m.GetColor("_fColor"), Color::White());
    EXPECT_EQ(m.GetTexture("_MainTex"), "");
    m.SetFloat("_Height", 2.5f);
    m.SetColor("_fColor", Color::Green());
    m.SetTexture("_MainTex", "grass");
    EXPECT_TRUE(m.HasProperty("_Height"));
    EXPECT_EQ(m.GetFloat("_Height"), 2.5f);
    EXPECT_EQ(m.GetColor("_fColor"), Color::Green());
    EXPECT_EQ(m.GetTexture("_MainTex"), "grass");
    EXPECT_EQ(m.color(), Color::Red());
}

// appearance() is asked again after each change, so it must follow the present properties and
// keywords rather than a copy made when the material was created.
TEST(Material, AppearanceFollowsTintEmissionKeywordAndCut) {
    Material m(Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(m.appearance().emission, Color::Black());
    EXPECT_FALSE(m.appearance().hasCut);
    m.SetColor("_fColor", Color(1, 0, 0));
    // The tint and _fColor multiply channel by channel: 0.5 * 1 = 0.5 for red, 0.5 * 0 = 0 for
    // green and blue. That is why an absent colour has to read as white: it leaves the tint as it
    // is.
    EXPECT_EQ(m.appearance().color, Color(0.5f, 0, 0));
    m.EnableKeyword(Material::kEmission);
    // The fallback glow is the product of both colours, (0.5, 0, 0), not the raw _fColor of (1, 0,
    // 0).
    EXPECT_EQ(m.appearance().emission, Color(0.5f, 0, 0))
        << "without an emission colour the surface glows in its own";
    m.SetColor("_EmissionColor", Color::Yellow());
    EXPECT_EQ(m.appearance().emission, Color::Yellow());
    m.DisableKeyword(Material::kEmission);
    EXPECT_FALSE(m.IsKeywordEnabled(Material::kEmission));
    // Nothing has cleared _EmissionColor, so the keyword alone decides whether the yellow counts.
    EXPECT_EQ(m.appearance().emission, Color::Black());
    // A negative height is still a cut. Whether the property has been set decides hasCut, not its
    // sign or value; an unset _Height reads as 0, which could also be a real height.
    m.SetFloat("_Height", -1.5f);
    EXPECT_TRUE(m.appearance().hasCut);
    EXPECT_EQ(m.appearance().cut, -1.5f);
}

// A write to the clone must not reach the material it came from, or cutting one object would cut
// all the others that share that material.
TEST(Material, CloneHasItsOwnProperties) {
    auto shared = Material::Create(Color::White());
    auto own = shared->Clone();
    own->SetFloat("_Height", 20);
    EXPECT_FALSE(shared->HasProperty("_Height"));
}

TEST(Mesh, PrimitivesFillTheirDocumentedBoxesWithOutwardNormals) {
    struct Case {
        PrimitiveType type;
        Vector3 min, max;
    } cases[] = {
        {PrimitiveType::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}},
    };
    for (const Case& c : cases) {
        auto mesh = Mesh::Primitive(c.type);
        SCOPED_TRACE(static_cast<int>(c.type));
        // This compares the handles, not the geometry: asking twice for one type must give the
        // very same mesh object.
        EXPECT_EQ(mesh, Mesh::Primitive(c.type)) << "primitives are shared";
        for (int axis = 0; axis < 3; ++axis) {
            // The tolerance of 0.02 leaves room for round shapes built from flat facets, whose
            // vertices need not land exactly on the extremes.
            EXPECT_NEAR(mesh->boundsMin()[axis], c.min[axis], 0.02f);
            EXPECT_NEAR(mesh->boundsMax()[axis], c.max[axis], 0.02f);
        }
        // This has to be an ASSERT: the loop below reads indices i + 1 and i + 2, and with one or
        // two left over it would run past the end.
        ASSERT_EQ(mesh->indices().size() % 3, 0u);
        for (size_t i = 0; i < mesh->indices().size(); i += 3) {
            const auto& a = mesh->vertices()[mesh->indices()[i]];
            const auto& b = mesh->vertices()[mesh->indices()[i + 1]];
            const auto& d = mesh->vertices()[mesh->indices()[i + 2]];
            // For the flat plane the centroid lies level with the centre, so their difference has
            // no upward part and its dot product with an up normal would be 0. The fixed Up vector
            // takes its place there.
            Vector3 centroid = (a.position + b.position + d.position) / 3.0f;
            EXPECT_NEAR(a.normal.Magnitude(), 1.0f, 1e-4f);
            // Convex shapes: every face looks away from the centre (the plane: up).
            Vector3 away = c.type == PrimitiveType::Plane ? Vector3::Up() : centroid - mesh->boundsCenter();
            EXPECT_GT(Vector3::Dot(a.normal, away), 0.0f);
            // Winding agrees with the normal: the renderer culls by it.
            EXPECT_GT(
                Vector3::Dot(Vector3::Cross(b.position - a.position, d.position - a.position), a.normal),
                0.0f);
        }
    }
}

// The grid is given in cells but the heights in corners: 2 by 2 cells need (2 + 1) * (2 + 1) = 9
// heights, so 8 are refused, as are a grid with no cells one way and a cell size of 0.
TEST(Mesh, TerrainChecksItsGridAndFollowsTheHeights) {
    EXPECT_THROW(Mesh::Terrain(2, 2, 1.0f, std::vector<float>(8, 0.0f), nullptr), std::invalid_argument);
    EXPECT_THROW(Mesh::Terrain(0, 2, 1.0f, {}, nullptr), std::invalid_argument);
    EXPECT_THROW(Mesh::Terrain(2, 2, 0.0f, std::vector<float>(9, 0.0f), nullptr), std::invalid_argument);
    std::vector<float> heights(9, 0.0f);
    heights[4] = 3.0f; // the centre
    auto mesh = Mesh::Terrain(2, 2, 2.0f, heights, Mesh::GroundColor);
    // 2 * 2 cells, two triangles a cell, three indices a triangle: 24.
    EXPECT_EQ(mesh->indices().size(), 2u * 2u * 2u * 3u);
    // Two cells of size 2 make a width of 4, centred on the origin, so the ground runs from -2 to
    // 2.
    EXPECT_NEAR(mesh->boundsMin().x, -2.0f, 1e-5f);
    EXPECT_NEAR(mesh->boundsMax().z, 2.0f, 1e-5f);
    EXPECT_NEAR(mesh->boundsMax().y, 3.0f, 1e-5f);
    // Even beside the peak, which rises 3 over a distance of 2, no normal may turn level or point
    // down.
    for (const auto& v : mesh->vertices())
        EXPECT_GT(v.normal.y, 0.0f);
}

// The loops sample flat ground every 2 units from -100 to 98, 100 steps each way, which makes
// 10,000 points. More than half must be grass, and more than 100 of them, one in a hundred, dirt.
TEST(Mesh, GroundPaletteIsGrassWithDirtPatchesAndRockOnSlopes) {
    int grass = 0, dirt = 0;
    for (int x = -100; x < 100; x += 2)
        for (int z = -100; z < 100; z += 2) {
            Color c = Mesh::GroundColor(static_cast<float>(x), static_cast<float>(z), 0, 0);
            // The comparisons are strict and exclude each other, so a point counts once at most,
            // and a grey one counts as neither.
            if (c.g > c.r && c.g > c.b) ++grass;
            if (c.r > c.g && c.g > c.b) ++dirt;
        }
    EXPECT_GT(grass, 100 * 100 / 2);
    EXPECT_GT(dirt, 100);
    // The position is one point and only the last argument changes from the loop's 0, to 60, so
    // the slope alone must bring out the rock.
    Color steep = Mesh::GroundColor(0, 0, 0, 60);
    EXPECT_NEAR(steep.r, steep.g, 0.05f) << "steep ground is grey rock";
}

class RenderRegistryTest : public testing_support::SceneFixture {};

// Lights leave in two ways here, by disabling the component and by deactivating its object, and
// both must have the same effect on the list.
TEST_F(RenderRegistryTest, RemovalsKeepTheOthersInTheOrderTheyJoined) {
    auto& registry = scene().Service<engine::RenderRegistry>();
    std::vector<engine::Light*> lights;
    for (const char* name : {"A", "B", "C", "D", "E"}) lights.push_back(&Create(name).AddComponent<engine::Light>());
    const uint64_t before = registry.version();
    lights[1]->SetEnabled(false);
    lights[3]->gameObject().SetActive(false);
    // Only a difference is asked for; how far the version moves per change is left open.
    EXPECT_NE(registry.version(), before) << "a removal is a change";
    EXPECT_EQ(registry.lights(), (std::vector<engine::Light*>{lights[0], lights[2], lights[4]}));
    // Removed twice over and back again: it joins at the end, the rest keep their order.
    lights[0]->SetEnabled(false);
    lights[4]->SetEnabled(false);
    lights[1]->SetEnabled(true);
    // C never left, so it stands before B, which came back after A and E had gone.
    EXPECT_EQ(registry.lights(), (std::vector<engine::Light*>{lights[2], lights[1]}));
    lights[2]->gameObject().SetActive(false);
    lights[1]->SetEnabled(false);
    EXPECT_TRUE(registry.lights().empty());
}

TEST_F(RenderRegistryTest, ListsNobodyReadsStaySmallWhileObjectsComeAndGo) {
    // A run without a window never reads the lists, while pooled shots are switched on and off all game.
    auto& registry = scene().Service<engine::RenderRegistry>();
    std::vector<engine::Light*> lights;
    for (const char* name : {"A", "B", "C", "D"}) lights.push_back(&Create(name).AddComponent<engine::Light>());
    const size_t held = registry.heldSlots();
    // The loop cycles through A, B and C, and its last three turns, i = 997, 998 and 999, take B,
    // C and A. That gives the order D, B, C, A expected below.
    for (int i = 0; i < 1000; ++i) {
        lights[static_cast<size_t>(i % 3)]->gameObject().SetActive(false);
        lights[static_cast<size_t>(i % 3)]->gameObject().SetActive(true);
    }
    // This must come before the first call of lights(): the slots may grow to twice the starting
    // number while nobody reads, and after a read they must be back at that number.
    EXPECT_LE(registry.heldSlots(), 2 * held);
    // Each came back after the one before it; D never left.
    EXPECT_EQ(registry.lights(), (std::vector<engine::Light*>{lights[3], lights[1], lights[2], lights[0]}));
    EXPECT_EQ(registry.heldSlots(), held);
    // Told twice of the same renderer, the list holds it once.
    registry.Add(*lights[3]);
    EXPECT_EQ(registry.lights().size(), 4u);
}

TEST_F(RenderRegistryTest, RenderersJoinWhileActiveAndEnabledAndLeaveOtherwise) {
    engine::GameObject& model = Create("Model");
    engine::GameObject& part = engine::AddPrimitivePart(model, "Leg", PrimitiveType::Cylinder, {0, 1, 0},
                                                        Vector3::One(), Material::Create(Color::White()));
    auto& line = Create("Beam").AddComponent<engine::LineRenderer>();
    auto& registry = scene().Service<engine::RenderRegistry>();
    ASSERT_EQ(registry.meshRenderers().size(), 1u);
    EXPECT_EQ(registry.lineRenderers().size(), 1u);
    model.SetActive(false);
    EXPECT_TRUE(registry.meshRenderers().empty()) << "a deactivated parent hides its parts";
    model.SetActive(true);
    ASSERT_EQ(registry.meshRenderers().size(), 1u);
    // Here the object stays active and only its component is switched off, the other way out of
    // the list.
    part.GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    EXPECT_TRUE(registry.meshRenderers().empty());
    part.GetComponent<engine::MeshRenderer>()->SetEnabled(true);
    // One call destroys a whole object, the other a single component. The lists are checked only
    // after a Step, by which time both must have left.
    scene().Destroy(part);
    scene().Destroy(line);
    Step();
    EXPECT_TRUE(registry.meshRenderers().empty());
    EXPECT_TRUE(registry.lineRenderers().empty());
}

// The same renderer is asked again after its parent has moved, so a matrix kept from the first
// call would fail: the local (0, 2, 0) under a parent at (5, 0, 0) must give (5, 2, 0). No
// material is needed for this.
TEST_F(RenderRegistryTest, WorldMatrixFollowsTheTransformAndItsParents) {
    engine::GameObject& model = Create("Model");
    engine::GameObject& part =
        engine::AddPrimitivePart(model, "Head", PrimitiveType::Cube, {0, 2, 0}, Vector3::One(), nullptr);
    auto* r = part.GetComponent<engine::MeshRenderer>();
    EXPECT_NEAR(r->WorldMatrix().MultiplyPoint3x4(Vector3::Zero()).y, 2.0f, 1e-5f);
    model.transform().SetPosition({5, 0, 0});
    Vector3 p = r->WorldMatrix().MultiplyPoint3x4(Vector3::Zero());
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
}

TEST_F(RenderRegistryTest, LinePointsInLocalSpaceFollowTheObject) {
    engine::GameObject& go = Create("Beam");
    go.transform().SetPosition({1, 0, 0});
    auto& line = go.AddComponent<engine::LineRenderer>();
    // Two points make 0 and 1 the valid indices. A write to 2 must not lengthen the line, and a
    // read at 5 gives zero.
    line.SetPositionCount(2);
    line.SetPosition(1, {0, 0, 3});
    line.SetPosition(2, {9, 9, 9}); // out of range: ignored
    EXPECT_EQ(line.positionCount(), 2);
    EXPECT_EQ(line.GetPosition(5), Vector3::Zero());
    // By default the points are world positions, so the object's own place at x = 1 is not added.
    // With useWorldSpace off it is, and (0, 0, 3) becomes (1, 0, 3).
    EXPECT_EQ(line.WorldPositions()[1], Vector3(0, 0, 3));
    line.useWorldSpace = false;
    EXPECT_EQ(line.WorldPositions()[1], Vector3(1, 0, 3));
}

// A value reaches the result only if its effect is active, the value is overridden and its volume
// is the top enabled one. With no volume at all the state is neutral.
TEST_F(RenderRegistryTest, PostProcessingTakesOnlyActiveOverridesOfTheTopVolume) {
    EXPECT_EQ(engine::PostProcessVolume::Evaluate(scene()).vignetteIntensity, 0.0f);
    auto& low = Create("Low").AddComponent<engine::PostProcessVolume>();
    low.profile->vignette.active = true;
    low.profile->vignette.intensity.Override(0.3f);
    low.profile->chromaticAberration.intensity.Override(0.8f); // the effect itself is off
    engine::PostProcessState s = engine::PostProcessVolume::Evaluate(scene());
    EXPECT_FLOAT_EQ(s.vignetteIntensity, 0.3f);
    EXPECT_EQ(s.chromaticAberration, 0.0f);
    EXPECT_EQ(s.vignetteColor, Color::Black()) << "colour not overridden";

    auto& high = Create("High").AddComponent<engine::PostProcessVolume>();
    high.priority = 1;
    high.weight = 0.5f;
    high.profile->chromaticAberration.active = true;
    high.profile->chromaticAberration.intensity.Override(0.8f);
    s = engine::PostProcessVolume::Evaluate(scene());
    // The override is scaled by the volume's weight: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(s.chromaticAberration, 0.4f);
    // Volumes are not mixed: the lower one's vignette of 0.3 is dropped although the top volume
    // sets none. It returns once the top one is disabled.
    EXPECT_EQ(s.vignetteIntensity, 0.0f);
    high.SetEnabled(false);
    EXPECT_FLOAT_EQ(engine::PostProcessVolume::Evaluate(scene()).vignetteIntensity, 0.3f);
}

TEST(Texture2D, EncodesToAPngThatDecodesToTheSamePixels) {
    engine::Texture2D image(3, 2);
    // 3 * 2 pixels of three bytes make 18 values from 0 to 17 * 13 = 221. All fit a byte and
    // differ, so swapped rows, pixels or channels would show.
    for (size_t i = 0; i < image.rgb.size(); ++i)
        image.rgb[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> png = image.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0, n = 0;
    unsigned char* back = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 3);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(std::equal(image.rgb.begin(), image.rgb.end(), back));
    stbi_image_free(back);

    engine::Texture2D broken(3, 2);
    // Five bytes cannot fill the 18 that the size calls for; the encoder must answer with an empty
    // result.
    broken.rgb.resize(5);
    EXPECT_TRUE(broken.EncodeToPNG().empty());
}

// Paints every pixel with a colour that changes per capture.
class FakeDevice : public engine::GraphicsDevice {
public:
    int captures = 0;
    bool RenderMainCamera(int width, int height, engine::Texture2D& out) override {
        ++captures;
        out = engine::Texture2D(width, height);
        // The first capture is filled with 40, the second with 80, so a byte of the saved file
        // tells which capture it holds. The value fits a byte up to the sixth capture, 240.
        std::fill(out.rgb.begin(), out.rgb.end(), static_cast<uint8_t>(40 * captures));
        return true;
    }
};

// The device, the data path and the input state are shared by the whole process, so the fixture
// sets them up for each test and puts them back afterwards. The process id in the folder name
// keeps test programs running side by side apart.
class ScreenshotTest : public testing_support::SceneFixture {
protected:
    ScreenshotTest() {
        dir_ = std::filesystem::path(::testing::TempDir()) / ("holdout_shot_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        previousDataPath_ = engine::Application::DataPath();
        engine::Application::SetDataPath((dir_ / "data").string());
        engine::Input::Reset();
        // PixelOfFile expects this size, so change both together.
        engine::Input::SetScreenSize({8, 4});
    }
    ~ScreenshotTest() override {
        // Members are destroyed after this body, so Graphics lets go of device_ while it still
        // exists.
        engine::Graphics::SetDevice(nullptr);
        engine::Application::SetDataPath(previousDataPath_);
        engine::Input::Reset();
        std::filesystem::remove_all(dir_);
    }
    // One press spans two frames, one with the key down and one after its release, and must yield
    // a single picture.
    void PressScreenshotKey() {
        engine::Input::BeginFrame();
        engine::Input::KeyDown(engine::Key::Screenshot);
        Step();
        engine::Input::BeginFrame();
        engine::Input::KeyUp(engine::Key::Screenshot);
        Step();
    }
    // Returns the first byte of the saved picture, -1 if it cannot be read, or -2 if its size is
    // not 8 by 4. One byte is enough because FakeDevice paints all of them alike.
    int PixelOfFile() {
        int w = 0, h = 0, n = 0;
        unsigned char* p = stbi_load(ScreenshotHandler::ScreenshotPath().c_str(), &w, &h, &n, 3);
        if (!p) return -1;
        int v = (w == 8 && h == 4) ? p[0] : -2;
        stbi_image_free(p);
        return v;
    }
    std::filesystem::path dir_;
    std::string previousDataPath_;
    FakeDevice device_;
};

TEST_F(ScreenshotTest, KeyWritesTheCameraViewAndASecondShotReplacesTheFirst) {
    FakeDevice device;
    engine::Graphics::SetDevice(&device);
    ScreenshotHandler::AddToScene(scene());
    Step(3);
    EXPECT_EQ(device.captures, 0) << "no key, no picture";
    EXPECT_EQ(ScreenshotHandler::ScreenshotPath(), (dir_ / "data" / "screenshot.png").string());

    PressScreenshotKey();
    EXPECT_EQ(device.captures, 1) << "one picture per key press, not per frame held";
    EXPECT_EQ(PixelOfFile(), 40);
    EXPECT_TRUE(log.Contains("Screenshot saved to: " + ScreenshotHandler::ScreenshotPath()));

    PressScreenshotKey();
    // 80 is 40 * 2: the second capture now stands at the same path.
    EXPECT_EQ(PixelOfFile(), 80);
    EXPECT_FALSE(std::filesystem::exists(ScreenshotHandler::ScreenshotPath() + ".partial"));
}

// A handler left at its default takes the picture on S; the game's listens for the dedicated key, because
// S also moves the player back on the keyboard.
TEST_F(ScreenshotTest, SIsTheDefaultKeyButMovingBackTakesNoPictureInTheGame) {
    FakeDevice& device = device_;
    engine::Graphics::SetDevice(&device);
    struct Case {
        const char* handler;
        bool game;
        engine::Key key;
        int picturesOnS;
    } cases[] = {{"left at its default", false, engine::Key::S, 1}, {"the game's", true, engine::Key::Screenshot, 0}};
    for (const Case& c : cases) {
        ScreenshotHandler& handler =
            c.game ? ScreenshotHandler::AddToScene(scene()) : Create("Shots").AddComponent<ScreenshotHandler>();
        EXPECT_EQ(handler.screenshotKey, c.key) << c.handler;
        // The device counts on through both cases, so each one compares with the count at its own
        // start.
        const int before = device.captures;
        engine::Input::BeginFrame();
        engine::Input::KeyDown(engine::Key::S);
        Step();
        engine::Input::BeginFrame();
        engine::Input::KeyUp(engine::Key::S);
        Step();
        EXPECT_EQ(device.captures - before, c.picturesOnS) << c.handler;
        // The first handler must be gone before the next case, or it would still take a picture on
        // S and spoil the expected 0.
        scene().Destroy(handler.gameObject());
        Step();
    }
}

// This test sets no device and relies on the fixture's destructor having reset it to null after
// earlier tests in the same process.
TEST_F(ScreenshotTest, WithoutARendererNothingIsWrittenAndTheLogSaysWhy) {
    auto& handler = Create("Shots").AddComponent<ScreenshotHandler>();
    EXPECT_FALSE(handler.TakeScreenshot());
    EXPECT_FALSE(std::filesystem::exists(ScreenshotHandler::ScreenshotPath()));
    EXPECT_TRUE(log.Contains("Screenshot failed"));
    EXPECT_FALSE(log.Contains("Screenshot saved to"));
}

} // namespace
