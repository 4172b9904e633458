// The building screens' content: every panel on screen from 16:9 to 21:9, and bad content refused at
// load with one message naming the file and the JSON path.
#include "tests/buildui/BuildScreensFixture.h"

#include "game/Ui/BuildingScreens.h"

using namespace engine;
using buildui_test::BuildScreens;

namespace {

// In the corner array c[0] holds the smallest x and y and c[2] the largest, so four comparisons
// pin the whole rectangle inside the screen.
TEST_F(BuildScreens, EveryPanelLiesOnScreenFromSixteenByNineToTwentyOneByNine) {
    const char* panels[] = {"BuildButton", "BuildingUi", "BuildingUi/Detail", "BuildingDetails", "GroceryStore", "CharacterDetail"};
    // The widths cover 16:9 twice (1280x720 and 1920x1080), then 2340 / 1080 = 19.5:9 and 2520 /
    // 1080 = 21:9. A new aspect ratio to support belongs in this list.
    for (Vector2 screen : {Vector2{1280, 720}, Vector2{1920, 1080}, Vector2{2340, 1080}, Vector2{2520, 1080}}) {
        // No frame is stepped between the size change and the reads below, so the corners have to
        // reflect the new size as soon as they are asked for.
        Input::SetScreenSize(screen);
        for (const char* path : panels) {
            auto c = Screen(path)->GetComponent<RectTransform>()->GetWorldCorners();
            EXPECT_GE(c[0].x, 0) << path << " on " << screen.x;
            EXPECT_GE(c[0].y, 0) << path << " on " << screen.x;
            EXPECT_LE(c[2].x, screen.x) << path << " on " << screen.x;
            EXPECT_LE(c[2].y, screen.y) << path << " on " << screen.x;
        }
        // The menu on the left and the details on the right never cover each other.
        auto menuCorners = Screen("BuildingUi")->GetComponent<RectTransform>()->GetWorldCorners();
        auto details = Screen("BuildingDetails")->GetComponent<RectTransform>()->GetWorldCorners();
        EXPECT_LT(menuCorners[2].x, details[0].x) << screen.x;
    }
    // Every card fits its page's width.
    OpenPage(0);
    // The screen is still 2520x1080 here, the last size of the loop, so the card is measured
    // against its page at that size.
    auto page = Screen("BuildingUi/BaseBuildingUi")->GetComponent<RectTransform>()->GetWorldCorners();
    auto card = Card(0, "MedicalStation").GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_GE(card[0].x, page[0].x);
    EXPECT_LE(card[2].x, page[2].x);
}

// The screens built again over the default level with one change to the content.
class BadScreens : public BuildScreens {
protected:
    // Returns the text of the ContentError that the changed content raises, or an empty string if
    // the content is accepted. The error may come from the build itself or from Finish(), and both
    // are inside the try.
    std::string BuildWith(const std::function<void(nlohmann::json&)>& change) {
        // doc is a value of its own, so each change starts from the content as loaded and the
        // cases do not add up.
        nlohmann::json doc = Content::Load("ui/building.json").raw();
        change(doc);
        try {
            ContentCheck check;
            // The changed tree goes back to text and through the parser again, under the real file
            // name, so that messages name the file as they would for content read from disk.
            Quarn::Ui::BuildBuildingScreens(scene(), ParseJson(doc.dump(), "ui/building.json"));
            check.Finish();
        } catch (const ContentError& e) {
            return e.what();
        }
        // No expected text can be found in an empty string, so bad content that is accepted fails
        // its case instead of slipping through.
        return "";
    }
};

TEST_F(BadScreens, BadContentNamesTheFileAndWhatIsWrong) {
    struct Case {
        // The label appears in the failure trace, and expected is a fragment that the message has
        // to contain, not the whole message.
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* expected;
    } cases[] = {
        {"a card of a missing kind", [](nlohmann::json& d) { d["pages"]["TurretBuildingUi"][1]["building"] = "NoSuchTower"; },
         "ui/building.json: $.pages.TurretBuildingUi[1].building: no building kind is named \"NoSuchTower\""},
        {"a card level beyond the kind's levels", [](nlohmann::json& d) { d["pages"]["WallBuildingUi"][0]["BuildingLevel"] = 99; },
         "$.pages.WallBuildingUi[0].BuildingLevel"},
        {"an unknown member of a card", [](nlohmann::json& d) { d["pages"]["WallBuildingUi"][0]["cost"] = 5; },
         "unknown member \"cost\""},
        {"a fourth page", [](nlohmann::json& d) { d["pages"]["ExtraPage"] = nlohmann::json::array(); },
         "unknown member \"ExtraPage\""},
        {"a missing page", [](nlohmann::json& d) { d["pages"].erase("WallBuildingUi"); }, "WallBuildingUi"},
        {"a missing panel", [](nlohmann::json& d) {
             auto& children = d["layout"]["children"];
             for (auto it = children.begin(); it != children.end(); ++it)
                 if ((*it)["name"] == "ConfirmBuilding") {
                     // Erasing invalidates the iterator, so the loop has to stop here before it is
                     // advanced again.
                     children.erase(it);
                     break;
                 }
         },
         "no child \"ConfirmBuilding\""},
        {"an unknown sprite", [](nlohmann::json& d) { d["character"]["HumanIcon"] = "no_such_icon"; }, "$.character.HumanIcon"},
        {"a stick path that is not in the scene", [](nlohmann::json& d) { d["InputUi"] = "HUD/NoSticks"; }, "$.InputUi"},
        {"a canvas over the curtain", [](nlohmann::json& d) { d["layout"]["canvas"]["sortingOrder"] = 500; },
         "$.layout.canvas"},
        {"a sound group no bank has", [](nlohmann::json& d) { d["card"]["PlaceSound"] = "NoSuchSound"; },
         "$.card.PlaceSound: no sound bank has the group \"NoSuchSound\""},
        {"a refresh period of zero", [](nlohmann::json& d) { d["hub"]["FlameUpdate"] = 0; }, "$.hub.FlameUpdate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = BuildWith(c.change);
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // Most of the expected fragments leave out the file name, so it is checked separately for
        // every case.
        EXPECT_NE(message.find("ui/building.json"), std::string::npos) << message;
    }
}

} // namespace
