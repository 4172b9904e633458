// Broken building files fail at load with one message that names the file and the JSON path.
#include "game/Level/BaseBuilder.h"
#include "tests/base/BaseFixture.h"

#include <functional>

using namespace engine;
using base_test::BaseLevel;

namespace {

// A valid tower kind with an id no level kind uses.
nlohmann::json ValidTower() {
    // Each call parses a fresh copy, so a case can break its JSON without touching the next
    // case's. A single level is enough here, since this file loads as it stands at the end of the
    // test.
    return nlohmann::json::parse(R"({
      "name": "TestTower", "class": "Tower", "BuildingID": 900, "ClampNumber": 2,
      "effects": { "DestoryEffect": "BuildingBoom" },
      "levels": [ { "BuildingName": "测试塔", "Health": 100, "Gold": 10,
                    "model": [ { "shape": "Cube", "scale": [1, 2, 1] } ],
                    "tower": { "Attack": 5, "AttackCD": 1, "AttackRange": 8, "ProjectilesName": "TowerBullet" } } ],
      "tower": { "EnemyLayer": ["Enemy"], "muzzle": [0, 0.3, 0.5] }
    })");
}

// The valid tower turned into a valid recruit camp.
void AsRecruitCamp(nlohmann::json& j) {
    // Both the shared tower section and the one on the level are swapped for recruit sections, so
    // what a case breaks afterwards is the only thing wrong with the camp.
    j["class"] = "Recruit";
    j.erase("tower");
    j["levels"][0].erase("tower");
    j["levels"][0]["recruit"] = {{"HireGold", 100}, {"MaxHired", 2}};
    j["recruit"] = {{"template", "Mercenary"}};
}

// One way to break the valid tower: breakIt edits the copy in place, and path says where the
// loader must report the error.
struct BadCase {
    const char* what;
    std::function<void(nlohmann::json&)> breakIt;
    // Compared as a prefix, so "$.tower" also accepts "$.tower.muzzle", but not
    // "$.levels[0].tower".
    const char* path;
};

// The cases share one scene, and nearly all keep the name TestTower and id 900. A rejected file
// must therefore leave nothing in the catalogue, or the valid tower loaded at the end would be
// refused as a duplicate.
TEST_F(BaseLevel, ABrokenBuildingFileFailsAtLoadNamingTheFileAndPath) {
    // A wrong value is expected at its own path, such as "$.levels[0].Gold", but a missing member
    // at the object that should hold it: a tower without its muzzle reports "$.tower". The taken
    // id and name cases need the fixture's level to have registered its own kinds first.
    const BadCase cases[] = {
        {"missing level list", [](nlohmann::json& j) { j.erase("levels"); }, "$"},
        {"empty level list", [](nlohmann::json& j) { j["levels"] = nlohmann::json::array(); }, "$.levels"},
        {"negative cost", [](nlohmann::json& j) { j["levels"][0]["Gold"] = -5; }, "$.levels[0].Gold"},
        {"negative health", [](nlohmann::json& j) { j["levels"][0]["Health"] = -1; }, "$.levels[0].Health"},
        {"unknown effect pool", [](nlohmann::json& j) { j["effects"]["DestoryEffect"] = "Nope"; },
         "$.effects.DestoryEffect"},
        {"unknown projectile pool", [](nlohmann::json& j) { j["levels"][0]["tower"]["ProjectilesName"] = "Nope"; },
         "$.levels[0].tower.ProjectilesName"},
        {"limit below -1", [](nlohmann::json& j) { j["ClampNumber"] = -2; }, "$.ClampNumber"},
        {"tower without muzzle", [](nlohmann::json& j) { j["tower"].erase("muzzle"); }, "$.tower"},
        {"zero cool-down", [](nlohmann::json& j) { j["levels"][0]["tower"]["AttackCD"] = 0; },
         "$.levels[0].tower.AttackCD"},
        {"negative cool-down", [](nlohmann::json& j) { j["levels"][0]["tower"]["AttackCD"] = -1; },
         "$.levels[0].tower.AttackCD"},
        {"unknown member", [](nlohmann::json& j) { j["colour"] = "red"; }, "$.colour"},
        {"unknown class", [](nlohmann::json& j) { j["class"] = "Castle"; }, "$.class"},
        {"taken id", [](nlohmann::json& j) { j["BuildingID"] = 1; }, "$.BuildingID"},
        {"taken name", [](nlohmann::json& j) { j["name"] = "Wall"; }, "$.name"},
        {"combat values on a wall", [](nlohmann::json& j) { j["class"] = "Wall"; }, "$.levels[0]"},
        {"hiring on a tower", [](nlohmann::json& j) { j["recruit"] = {{"template", "Mercenary"}}; }, "$.recruit"},
        {"a hiring price on a tower level",
         [](nlohmann::json& j) { j["levels"][0]["recruit"] = {{"HireGold", 10}, {"MaxHired", 1}}; },
         "$.levels[0].recruit"},
        {"a recruit camp hiring nobody known",
         [](nlohmann::json& j) { AsRecruitCamp(j); j["recruit"]["template"] = "Nobody"; }, "$.recruit.template"},
        {"a recruit level without its price",
         [](nlohmann::json& j) { AsRecruitCamp(j); j["levels"][0].erase("recruit"); }, "$.levels[0]"},
        {"a negative hiring price",
         [](nlohmann::json& j) { AsRecruitCamp(j); j["levels"][0]["recruit"]["HireGold"] = -1; },
         "$.levels[0].recruit.HireGold"},
        {"no hire allowed", [](nlohmann::json& j) { AsRecruitCamp(j); j["levels"][0]["recruit"]["MaxHired"] = 0; },
         "$.levels[0].recruit.MaxHired"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json j = ValidTower();
        c.breakIt(j);
        try {
            // The edited JSON goes back to text and through ParseJson, which attaches the file
            // name that the error must carry.
            Quarn::Level::LoadBuildingKind(scene(), ParseJson(j.dump(), "buildings/test.json"));
            // Reached only when the load did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "buildings/test.json");
            // Searching backwards from position 0 can match only at the very start, so the result
            // is 0 exactly when the reported path begins with the expected one.
            EXPECT_EQ(e.path().rfind(c.path, 0), 0u) << e.what();
        }
    }
    // The valid ones load, with their pools.
    Quarn::Level::LoadBuildingKind(scene(), ParseJson(ValidTower().dump(), "buildings/test.json"));
    EXPECT_NE(scene().Service<Quarn::Building::BuildingCatalogue>().Data("TestTower"), nullptr);
    nlohmann::json camp = ValidTower();
    AsRecruitCamp(camp);
    // The tower loaded just above now holds TestTower and 900, so the camp needs its own name and
    // id.
    camp["name"] = "TestCamp";
    camp["BuildingID"] = 901;
    Quarn::Level::LoadBuildingKind(scene(), ParseJson(camp.dump(), "buildings/test.json"));
    EXPECT_NE(scene().Service<Quarn::Building::BuildingCatalogue>().Data("TestCamp"), nullptr);
}

} // namespace

namespace {

// A level whose base stands from its first frame: built through the manager and paid for as the player
// would, so a scripted session starts with it.
TEST(StandingBase, IsBuiltOnTheFirstFrameThroughTheManager) {
    // The relative paths below are looked up under this root, so it is set before the first Load.
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    nlohmann::json level = Content::Load("level/default.json").raw();
    nlohmann::json base = Content::Load("buildings/base.json").raw();
    base["standing"] = nlohmann::json::parse(R"([ { "kind": "GunTower", "at": [5, 5] },
                                                  { "kind": "Wall", "at": [0, 9], "yaw": 90 } ])");
    // This stores a copy of base, so a later change to base reaches the level only when it is
    // assigned again.
    level["base"] = base;
    testing_support::LogCapture quiet;
    Scene scene("Level");
    {
        Scene::BuildScope scope(scene);
        Quarn::Level::BuildLevel(scene, JsonNode(level, "level/default.json"));
    }
    // Read after the level is built but before its first frame, so the payment for the standing
    // buildings falls between this reading and the check.
    const float gold = Quarn::Manager::ResourceManager::_Instance->PlayeGold;
    scene.Step(1.0f / 60);
    scene.Step(1.0f / 60);
    auto& manager = *Quarn::Manager::BuildingManager::_Instance;
    // Fatal on a mismatch, because buildings[1] is read below.
    ASSERT_EQ(manager.buildings.size(), 2u);
    EXPECT_LT(Quarn::Manager::ResourceManager::_Instance->PlayeGold, gold);
    // The manager lists the buildings in the order of the "standing" array, so index 1 is the wall
    // with yaw 90.
    EXPECT_NEAR(manager.buildings[1]->transform().eulerAngles().y, 90, 0.01f);

    base["standing"][0]["kind"] = "Castle";
    level["base"] = base;
    Scene broken("Level");
    Scene::BuildScope scope(broken);
    try {
        // This scene is never stepped, so the unknown kind must be caught while the level is built
        // and not on the frame that would place it.
        Quarn::Level::BuildLevel(broken, JsonNode(level, "level/default.json"));
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        // The path starts at the root of the level, because the base is embedded in it under
        // "base".
        EXPECT_EQ(e.path(), "$.base.standing[0].kind");
    }
}

} // namespace
