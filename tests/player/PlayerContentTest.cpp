/*
 * Builds the player from the shipped JSON and then from copies with a single mistake each, to
 * check that a build error names both the file and the place in it. The fixture loads the
 * description once per test; a case edits it, tries the build, reads the message and puts the
 * description back.
 */
#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "game/Level/PlayerBuilder.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

#include <fstream>

using namespace engine;

namespace {

// The player's content with one change, built into a bare scene.
class PlayerContent : public testing_support::SceneFixture {
protected:
    PlayerContent() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Layers::ResetToDefaults();
        // The description refers to layers by name, so the names must exist before a build; an
        // unknown one is itself an error case below.
        for (auto [layer, name] : {std::pair{8, "Player"}, {9, "Enemy"}, {12, "Ground"}, {13, "Obstacle"}})
            Layers::SetName(layer, name);
        std::ifstream in(std::string(HOLDOUT_CONTENT_DIR) + "/player/player.json");
        description = nlohmann::json::parse(in);
    }
    // Layer names are shared by the whole process, so they are put back for the tests that follow.
    ~PlayerContent() override { Layers::ResetToDefaults(); }

    // The message of the content error the build fails with; empty when it builds.
    std::string BuildError() {
        try {
            // The second argument is the name under which errors report the document. Only
            // ContentError is caught; other exceptions escape and fail the test.
            Quarn::Level::BuildPlayerFrom(scene(), JsonNode(description, "player/player.json"));
        } catch (const ContentError& e) {
            return e.what();
        }
        return {};
    }

    nlohmann::json description;
};

TEST_F(PlayerContent, TheShippedDescriptionBuilds) {
    EXPECT_EQ(BuildError(), "");
    Step();
    EXPECT_NE(scene().Find("Player"), nullptr);
}

TEST_F(PlayerContent, MistakesNameTheFileAndThePlace) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* path;
    };
    const Case cases[] = {
        {"unknown ground layer", [](auto& j) { j["controller"]["GroundLayer"][1] = "Lava"; },
         "$.controller.GroundLayer[1]"},
        {"unknown kit item", [](auto& j) { j["backpack"]["items"][1]["item"] = "laser_rifle"; },
         "$.backpack.items[1].item"},
        {"kit item that cannot be worn", [](auto& j) { j["backpack"]["items"][2]["equip"] = true; },
         "$.backpack.items[2].equip"},
        {"magazine over the clip", [](auto& j) { j["backpack"]["items"][0]["magazine"] = 16; },
         "$.backpack.items[0].magazine"},
        {"more ammunition than a stack holds", [](auto& j) { j["backpack"]["items"][1]["amount"] = 61; },
         "$.backpack.items[1].amount"},
        {"missing weapon style", [](auto& j) { j["weaponStyles"].erase("Shotgun"); }, "$.weaponStyles"},
        {"negative speed", [](auto& j) { j["controller"]["RunSpeed"] = -1; }, "$.controller.RunSpeed"},
        {"end spread wider than the start", [](auto& j) { j["shooter"]["EndBulletSpread"] = 30; },
         "$.shooter.EndBulletSpread"},
        {"HUD without a reload button", [](auto& j) { j["hud"]["layout"]["children"].erase(1); },
         "$.hud.layout"},
        {"unknown part shape", [](auto& j) { j["model"][0]["shape"] = "Torus"; }, "$.model[0].shape"},
    };
    for (const Case& c : cases) {
        // The changes alter the shared description, so without this copy each case would also
        // carry the earlier mistakes and might report the wrong place.
        nlohmann::json saved = description;
        c.change(description);
        const std::string error = BuildError();
        EXPECT_NE(error.find("player/player.json"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << c.what << ": " << error;
        description = saved;
    }
}

} // namespace
