/*
 * Damages a private copy of the game's content in one spot at a time and checks that building the
 * level throws a ContentError with the expected file and JSON path. The fixture parses the world
 * file once; each build edits a fresh copy of that JSON, writes it over the copied file, points
 * the content root at the copy and builds a throwaway scene. An unedited build comes first, so
 * that a later error can be put down to the edit.
 */
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/Level/LevelBuilder.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The default level's content with one fault put into the world's file: the load stops with one error
// that names the file and the place.
class WorldContent : public testing_support::SceneFixture {
protected:
    WorldContent() : root_(fs::path(::testing::TempDir()) / ("holdout_world_content_" + std::to_string(::getpid()))) {
        // Files left by an earlier process with the same id would make the copy fail; removing a
        // directory that does not exist is no error.
        fs::remove_all(root_);
        fs::copy(HOLDOUT_CONTENT_DIR, root_, fs::copy_options::recursive);
        std::ifstream in(root_ / "world" / "world.json");
        world_ = nlohmann::ordered_json::parse(in);
        Input::Reset();
    }
    ~WorldContent() override {
        // The root goes back to the real content before the copy is deleted, so that it does not
        // go on naming a directory that is gone.
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        fs::remove_all(root_);
    }
    // Builds the level with the edited world; the error, or none.
    std::optional<ContentError> Build(const std::function<void(nlohmann::ordered_json&)>& edit) {
        nlohmann::ordered_json world = world_;
        edit(world);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the level is built from it.
        std::ofstream(root_ / "world" / "world.json") << world.dump(2);
        Content::SetRoot(root_.string());
        Scene scene("Faulty");
        Scene::BuildScope scope(scene);
        Quarn::Level::LevelOptions options;
        options.tutorial = false;
        try {
            Quarn::Level::BuildLevelFile(scene, "level/default.json", options);
        } catch (const ContentError& e) {
            return e;
        }
        return std::nullopt;
    }

    fs::path root_;
    nlohmann::ordered_json world_;
};

TEST_F(WorldContent, EachFaultStopsTheLoadNamingTheFileAndThePlace) {
    struct Case {
        const char* fault;
        std::function<void(nlohmann::ordered_json&)> edit;
        std::string path;
    };
    // The return type is spelled out as a reference: a plain auto return would hand back a copy,
    // and erasing a key from it would leave the world intact.
    auto weather = [](nlohmann::ordered_json& w, const char* name) -> nlohmann::ordered_json& {
        for (auto& entry : w["clock"]["weathers"])
            if (entry["WeatherName"] == name) return entry;
        throw std::runtime_error(std::string("no weather ") + name);
    };
    // The expected path carries an array index, so it is looked up in the content: a match at
    // index 2 gives $.rewards.buttons[2].airdropType.
    int mechButton = -1;
    for (size_t i = 0; i < world_["rewards"]["buttons"].size(); ++i)
        if (world_["rewards"]["buttons"][i]["airdropType"] == "Mecha") mechButton = static_cast<int>(i);
    ASSERT_GE(mechButton, 0);
    int rain = -1;
    for (size_t i = 0; i < world_["clock"]["weathers"].size(); ++i)
        if (world_["clock"]["weathers"][i]["WeatherName"] == "雨") rain = static_cast<int>(i);
    // A path names where the fault is noticed, which need not be where the edit was made: emptying
    // airdrop.MechaList is reported at the reward button that offers Mecha, and a key missing from
    // the clock at the clock itself.
    const Case cases[] = {
        {"a weather with no particle template", [&](auto& w) { weather(w, "雨").erase("WeatherVFXPrefab"); },
         "$.clock.weathers[" + std::to_string(rain) + "]"},
        {"a negative fall speed", [](auto& w) { w["arrival"]["FallSpeed"] = -3; }, "$.arrival.FallSpeed"},
        {"an airdrop kind with no reward template", [](auto& w) { w["airdrop"]["MechaList"] = nlohmann::json::array(); },
         "$.rewards.buttons[" + std::to_string(mechButton) + "].airdropType"},
        {"a clock curve with no keys", [](auto& w) { w["clock"]["ambientIntensityCurve"] = nlohmann::json::array(); },
         "$.clock.ambientIntensityCurve"},
        {"a night sky without its fog", [](auto& w) { w["clock"].erase("NightFogColor"); }, "$.clock"},
        {"a vehicle's enter trigger of no known kind", [](auto& w) { w["templates"]["Mech"]["enterTrigger"] = "hatch"; },
         "$.templates.Mech.enterTrigger"},
        {"a loading panel that is no screen of its own", [](auto& w) { w["loadPlane"]["children"][0].erase("canvas"); }, "$.loadPlane"},
    };
    ASSERT_FALSE(Build([](auto&) {})) << "the default world loads";
    for (const Case& c : cases) {
        std::optional<ContentError> error = Build(c.edit);
        ASSERT_TRUE(error) << c.fault << " loaded";
        EXPECT_TRUE(error->file().ends_with("world/world.json")) << c.fault << ": " << error->what();
        EXPECT_EQ(error->path(), c.path) << c.fault << ": " << error->what();
    }
}

} // namespace
