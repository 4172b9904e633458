#include "engine/assets/Json.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/physics/CharacterController.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

using namespace engine;

namespace {

class DefaultLevel : public testing_support::SceneFixture {
protected:
    DefaultLevel() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Scene::BuildScope scope(scene());
        Quarn::Level::BuildLevelFile(scene());
    }
};

TEST_F(DefaultLevel, HasItsManagersGroundCameraAndNavigation) {
    Step(2);
    auto* game = Quarn::Manager::GameManager::Instance;
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->CurTerrain);
    auto* ground = game->CurTerrain->GetComponent<Terrain>();
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(Quarn::Manager::PoolManager::Instace->GetPoolgByName("BloodImpact"), nullptr);
    ASSERT_NE(Camera::Main(), nullptr);
    // The camera looks down on where the player starts.
    Vector3 start = scene().Find("PlayerStart")->transform().position();
    Vector3 onScreen = Camera::Main()->WorldToScreenPoint(start);
    EXPECT_NEAR(onScreen.x, Input::screenSize().x / 2, 2.0f);
    EXPECT_GT(onScreen.z, 0.0f);

    NavMeshHit hit;
    EXPECT_TRUE(scene().Service<NavWorld>().SamplePosition(start, 2.0f, hit));
    // The ground is solid: a ray from above lands on it.
    RaycastHit rayHit;
    ASSERT_TRUE(scene().Service<PhysicsWorld>().Raycast({10, 50, 10}, Vector3::Down(), rayHit, 100.0f));
    EXPECT_NEAR(rayHit.point.y, ground->SampleHeight({10, 0, 10}), 0.05f);
}

// With a cache folder (the game's is the user's) the level keeps its navigation tiles there, in a file
// named after its scene, and the next build of the same level reads them back into the same mesh.
class DefaultLevelWithACacheFolder : public testing_support::SceneFixture {
protected:
    DefaultLevelWithACacheFolder() {
        dir_ = std::filesystem::temp_directory_path() / ("holdout-level-cache-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        Application::SetCachePath(dir_.string());
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Scene::BuildScope scope(scene());
        Quarn::Level::BuildLevelFile(scene());
    }
    ~DefaultLevelWithACacheFolder() override {
        Application::SetCachePath({});
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(DefaultLevelWithACacheFolder, KeepsItsNavigationTilesThere) {
    const NavMesh& mesh = scene().Service<NavWorld>().Mesh();
    EXPECT_EQ(mesh.BakeFile(), dir_ / "navigation-Test.bake");
    EXPECT_FALSE(mesh.BuiltFromBake());
    ASSERT_TRUE(std::filesystem::is_regular_file(mesh.BakeFile()));
    const auto writtenAt = std::filesystem::last_write_time(mesh.BakeFile());
    // A second scene of the level, as the next game builds it.
    Scene next("Test");
    {
        Scene::BuildScope scope(next);
        Quarn::Level::BuildLevelFile(next);
    }
    const NavMesh& again = next.Service<NavWorld>().Mesh();
    EXPECT_TRUE(again.BuiltFromBake());
    EXPECT_EQ(std::filesystem::last_write_time(again.BakeFile()), writtenAt);
    NavPath a, b;
    const Vector3 start = scene().Find("PlayerStart")->transform().position();
    ASSERT_TRUE(mesh.CalculatePath(start, start + Vector3{25, 0, 18}, a));
    ASSERT_TRUE(again.CalculatePath(start, start + Vector3{25, 0, 18}, b));
    ASSERT_EQ(a.corners.size(), b.corners.size());
    for (size_t i = 0; i < a.corners.size(); ++i)
        EXPECT_EQ(Vector3::Distance(a.corners[i], b.corners[i]), 0.0f) << "corner " << i;
}

TEST_F(DefaultLevel, KeepsNoNavigationTilesWithoutACacheFolder) {
    EXPECT_TRUE(scene().Service<NavWorld>().Mesh().BakeFile().empty());
}

// CTest runs every case in a process of its own, so this level is the first one the process builds:
// the kinds that other content registers as it loads must already be known to the level's own templates.
// A character shoved outward at each edge of the ground stops at the edge instead of falling off it.
TEST_F(DefaultLevel, TheGroundsEdgesHoldACharacterPushedAgainstThem) {
    testing_support::JumpAndLand(scene(), [this] { Step(); });
    Step(30);
    GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
    auto* body = player->GetComponent<CharacterController>();
    ASSERT_NE(body, nullptr);
    const GameObject* ground = Quarn::Manager::GameManager::Instance->CurTerrain.Get();
    const auto* terrain = ground->GetComponent<Terrain>();
    const Vector3 lo = ground->transform().position();
    const Vector3 hi = lo + Vector3{(terrain->samplesX() - 1) * terrain->cellSize(), 0,
                                    (terrain->samplesZ() - 1) * terrain->cellSize()};
    const Vector3 mid = (lo + hi) * 0.5f;
    const struct {
        const char* name;
        Vector3 out;
    } edges[] = {{"east", {1, 0, 0}}, {"west", {-1, 0, 0}}, {"north", {0, 0, 1}}, {"south", {0, 0, -1}}};
    for (const auto& [name, out] : edges) {
        Vector3 start{mid.x + out.x * ((hi.x - lo.x) / 2 - 3), 0, mid.z + out.z * ((hi.z - lo.z) / 2 - 3)};
        start.y = terrain->SampleHeight(start) + 0.1f;
        body->SetEnabled(false);
        player->transform().SetPosition(start);
        body->SetEnabled(true);
        for (int i = 0; i < 240; ++i) {
            body->Move(out * (8.0f / 60) + Vector3{0, -9.8f / 60, 0});
            Step();
        }
        const Vector3 at = player->transform().position();
        EXPECT_GE(at.x, lo.x) << name;
        EXPECT_LE(at.x, hi.x) << name;
        EXPECT_GE(at.z, lo.z) << name;
        EXPECT_LE(at.z, hi.z) << name;
        EXPECT_GT(at.y, terrain->SampleHeight(at) - 1) << "still on the ground, pushed " << name;
    }
}

TEST(LevelTemplates, NameEveryKindOnTheFirstLoadOfTheProcess) {
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    nlohmann::json level = Content::Load("level/default.json").raw();
    nlohmann::json& templates = level["templates"];
    templates.update(Content::Load("pickups/pickups.json").raw()["templates"]);
    templates.update(Content::Load("waves/default.json").raw()["templates"]);
    templates["Raptor"] = {{"kind", "creature"}, {"file", "creatures/raptor.json"}};

    Scene scene("Level");
    ASSERT_NO_THROW(Quarn::Level::BuildLevel(scene, JsonNode(level, "level/default.json")));
    for (const char* name : {"MuzzleFx", "GoldPickup", "WeaponPickup", "GunProjectile", "Raptor"})
        EXPECT_NE(scene.Templates().Find(name), nullptr) << name;
}

} // namespace

namespace {

// A content file that nothing loads is dead weight that its README may still describe as in use.
TEST(ContentFiles, TheDefaultLevelLoadsEveryContentFile) {
    namespace fs = std::filesystem;
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    Scene scene("Level");
    ContentCheck loads;
    {
        Scene::BuildScope scope(scene);
        Quarn::Level::BuildLevelFile(scene);
    }
    std::set<fs::path> loaded;
    // Names are as messages show them: some with the content folder, some relative to it.
    for (const std::string& name : loads.Loaded())
        loaded.insert(fs::weakly_canonical(fs::path(name).is_absolute() ? fs::path(name) : HOLDOUT_CONTENT_DIR / fs::path(name)));
    std::vector<std::string> unused;
    for (const auto& entry : fs::recursive_directory_iterator(HOLDOUT_CONTENT_DIR))
        if (entry.path().extension() == ".json" && !loaded.contains(fs::weakly_canonical(entry.path())))
            unused.push_back(fs::relative(entry.path(), HOLDOUT_CONTENT_DIR).string());
    EXPECT_TRUE(unused.empty()) << "content files the level never loads: " << testing::PrintToString(unused);
}

} // namespace

namespace {

// Colour difference as the eye sees it: CIE76 distance in L*a*b*.
Vector3 Lab(Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    const float r = lin(c.r), g = lin(c.g), b = lin(c.b);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Every colour that makes up a tenth of a creature or more stands out from every ground of the level
// (grass, dirt and rock, at any height), so that a creature is seen wherever it walks.
TEST(CreatureColours, StandOutFromEveryGround) {
    namespace fs = std::filesystem;
    std::vector<Vector3> grounds;
    for (float x = -80; x <= 80; x += 1.5f)
        for (float z = -80; z <= 80; z += 1.5f)
            for (float slope : {0.0f, 20.0f, 45.0f})
                for (float height : {0.0f, 5.0f}) grounds.push_back(Lab(Mesh::GroundColor(x, z, height, slope)));
    constexpr float kMinDifference = 30;
    for (const auto& entry : fs::directory_iterator(fs::path(HOLDOUT_CONTENT_DIR) / "creatures")) {
        if (entry.path().extension() != ".json") continue;
        const JsonNode creature = LoadJsonFile(entry.path());
        std::map<std::string, float> volume;
        float total = 0;
        for (const JsonNode& part : creature["model"].Elements()) {
            const Vector3 s = part.Has("scale") ? part["scale"].AsVector3() : Vector3::One();
            volume[part.String("color", "#ffffff")] += s.x * s.y * s.z;
            total += s.x * s.y * s.z;
        }
        for (const auto& [hex, v] : volume) {
            if (v < 0.1f * total) continue;
            const Vector3 own = Lab(JsonNode(nlohmann::json(hex), "c").AsColor());
            float nearest = 1e9f;
            for (const Vector3& g : grounds) nearest = std::min(nearest, Vector3::Distance(own, g));
            EXPECT_GE(nearest, kMinDifference) << entry.path().filename().string() << " " << hex;
        }
    }
}

} // namespace
