#include "engine/assets/Json.h"
#include "engine/assets/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace engine;

namespace {

JsonNode Parse(const char* text) {
    static std::vector<std::shared_ptr<nlohmann::json>> keep;
    keep.push_back(std::make_shared<nlohmann::json>(nlohmann::json::parse(text)));
    return JsonNode(*keep.back(), "waves.json");
}

std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const ContentError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ContentErrors, NameTheFileThePathAndWhatWasExpected) {
    JsonNode j = Parse(R"({"waves": [{"count": 3}, {"count": -3}, {"count": "many"}], "name": 5})");
    EXPECT_EQ(j["waves"].At(0).Int("count", 1), 3);
    struct Case {
        std::function<void()> read;
        std::string message;
    };
    const Case cases[] = {
        {[&] { j["waves"].At(1).Int("count", 1); },
         "waves.json: $.waves[1].count: expected a whole number of at least 1, got -3"},
        {[&] { j["waves"].At(2).Int("count"); }, "waves.json: $.waves[2].count: expected a whole number, got \"many\""},
        {[&] { j.String("name"); }, "waves.json: $.name: expected a string, got 5"},
        {[&] { j["missing"]; }, "waves.json: $: missing field \"missing\""},
        {[&] { j["waves"].At(7); }, "waves.json: $.waves: expected at least 8 elements"},
        {[&] { j["waves"].At(0)["count"].AsChoice({"a", "b"}); },
         "waves.json: $.waves[0].count: expected a string, got 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.read), c.message);
}

TEST(ContentReads, OptionalValuesColoursAndVectors) {
    JsonNode j = Parse(R"({"c": "#ff000080", "v": [1, 2, 3], "k": "Bounce", "bad": "#12"})");
    EXPECT_FLOAT_EQ(j.FloatOr("speed", 2.5f), 2.5f);
    Color c = j["c"].AsColor();
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.a, 0.5f, 0.01f);
    EXPECT_EQ(j.Vec3("v"), (Vector3{1, 2, 3}));
    EXPECT_EQ(j["k"].AsChoice({"Linear", "Bounce"}), 1);
    EXPECT_NE(ErrorOf([&] { j["bad"].AsColor(); }).find("expected a colour"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { j["k"].AsChoice({"Linear"}); }).find("expected one of Linear"), std::string::npos);
}

TEST(ContentFiles, MissingAndMalformedFilesAreErrors) {
    EXPECT_EQ(ErrorOf([] { LoadJsonFile("/nonexistent/level.json"); }), "/nonexistent/level.json: $: cannot open the file");
    std::string path = ::testing::TempDir() + "broken.json";
    std::ofstream(path) << "{\n  \"a\": 1,\n  \"b\": ]\n}\n";
    EXPECT_EQ(ErrorOf([&] { LoadJsonFile(path, "broken.json"); }), "broken.json: line 3: not valid JSON");
}

TEST(SettingsFile, DefaultsWhenAbsentAndErrorsWhenWrong) {
    Settings s = Settings::Load("/nonexistent/settings.json");
    EXPECT_EQ(s.windowWidth, 1280);
    EXPECT_EQ(s.windowHeight, 720);
    std::string path = ::testing::TempDir() + "settings.json";
    std::ofstream(path) << R"({"windowWidth": 1920, "musicVolume": 0.5})";
    s = Settings::Load(path);
    EXPECT_EQ(s.windowWidth, 1920);
    EXPECT_FLOAT_EQ(s.musicVolume, 0.5f);
    std::ofstream(path, std::ios::trunc) << R"({"musicVolume": 3})";
    EXPECT_NE(ErrorOf([&] { Settings::Load(path); }).find("$.musicVolume: expected a number from 0 to 1"),
              std::string::npos);
    std::ofstream(path, std::ios::trunc) << R"({"windowWidht": 800})";
    EXPECT_NE(ErrorOf([&] { Settings::Load(path); }).find("$.windowWidht: unknown setting"), std::string::npos);
}

TEST(SettingsFile, DifficultyAndTheRecordedCopyWithoutTheSecret) {
    std::string path = ::testing::TempDir() + "settings_difficulty.json";
    std::ofstream(path) << R"({"difficulty": "harsh", "adAppKey": "k-123", "windowWidth": 1600})";
    Settings s = Settings::Load(path);
    EXPECT_EQ(s.difficulty, "harsh");
    const std::string recorded = s.ToJson(false).dump();
    EXPECT_EQ(recorded.find("k-123"), std::string::npos) << "the advert key is a secret";
    Settings back = Settings::Parse(recorded, "recorded");
    EXPECT_EQ(back.difficulty, "harsh");
    EXPECT_EQ(back.windowWidth, 1600);
    EXPECT_TRUE(back.adAppKey.empty());
    EXPECT_EQ(Settings::Parse(s.ToJson(true).dump(), "full").adAppKey, "k-123");
    std::ofstream(path, std::ios::trunc) << R"({"difficulty": "easy"})";
    EXPECT_NE(ErrorOf([&] { Settings::Load(path); }).find("$.difficulty"), std::string::npos);
    EXPECT_NE(ErrorOf([] { Settings::Parse("{oops", "rec"); }).find("rec"), std::string::npos);
}

} // namespace
