/*
 * Checks how JSON content and settings are read, mostly by comparing whole error messages. Text
 * becomes a JsonNode through ParseJson, LoadJsonFile or the local Parse helper; typed reads on the
 * node then check kind and range and throw a ContentError that names the file and the path from $.
 * ErrorOf turns such a throw into text, which lets tables of deferred reads be compared with their
 * messages. The strict tests add the limits on the text itself and the members left unread,
 * reported by CheckAllRead or by a ContentCheck scope.
 */
#include "engine/assets/Json.h"
#include "engine/assets/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// Parses with the plain library, so the strict checks of ParseJson don't apply here. The static
// list keeps each document alive to the end of the process, and the pointers keep its address
// fixed while the list grows, so a returned node stays usable even if it only refers to its
// document. The file name is just a label for messages.
JsonNode Parse(const char* text) {
    static std::vector<std::shared_ptr<nlohmann::json>> keep;
    keep.push_back(std::make_shared<nlohmann::json>(nlohmann::json::parse(text)));
    return JsonNode(*keep.back(), "waves.json");
}

// Catches ContentError alone: another kind of exception escapes and fails the test. A read that
// succeeds gives "no error", which then differs from the expected message.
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
        // Stored as a function so that the throw happens inside ErrorOf and not while the table is
        // being built.
        std::function<void()> read;
        std::string message;
    };
    // A wrong kind is reported before a wrong value: "many" is refused as no whole number, and 3
    // as no string before its choices are looked at. Indexes start at 0, so At(7) asks for at
    // least 8 elements.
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
    // Alpha 80 in hex is 128, and 128 / 255 is about 0.502, hence the wider tolerance.
    EXPECT_NEAR(c.a, 0.5f, 0.01f);
    EXPECT_EQ(j.Vec3("v"), (Vector3{1, 2, 3}));
    // The result is the position in the list of choices, so the second name gives 1.
    EXPECT_EQ(j["k"].AsChoice({"Linear", "Bounce"}), 1);
    EXPECT_NE(ErrorOf([&] { j["bad"].AsColor(); }).find("expected a colour"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { j["k"].AsChoice({"Linear"}); }).find("expected one of Linear"), std::string::npos);
}

TEST(ContentFiles, MissingAndMalformedFilesAreErrors) {
    EXPECT_EQ(ErrorOf([] { LoadJsonFile("/nonexistent/level.json"); }), "/nonexistent/level.json: $: cannot open the file");
    std::string path = ::testing::TempDir() + "broken.json";
    std::ofstream(path) << "{\n  \"a\": 1,\n  \"b\": ]\n}\n";
    // The bracket that breaks the syntax stands on the third line. The second argument takes the
    // place of the temporary path in the message.
    EXPECT_EQ(ErrorOf([&] { LoadJsonFile(path, "broken.json"); }), "broken.json: line 3: not valid JSON");
}

TEST(SettingsFile, DefaultsWhenAbsentAndErrorsWhenWrong) {
    // An absent file is no error here and gives the defaults, unlike LoadJsonFile above.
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
    // A misspelt name is an error, because ignoring it would quietly leave the default width in
    // force.
    std::ofstream(path, std::ios::trunc) << R"({"windowWidht": 800})";
    EXPECT_NE(ErrorOf([&] { Settings::Load(path); }).find("$.windowWidht: unknown setting"), std::string::npos);
}

TEST(SettingsFile, DifficultyAndTheRecordedCopyWithoutTheSecret) {
    std::string path = ::testing::TempDir() + "settings_difficulty.json";
    std::ofstream(path) << R"({"difficulty": "harsh", "adAppKey": "k-123", "windowWidth": 1600})";
    Settings s = Settings::Load(path);
    EXPECT_EQ(s.difficulty, "harsh");
    // ToJson(false) leaves the key out, while the harmless settings must survive the way through
    // text and back. ToJson(true) below keeps the key.
    const std::string recorded = s.ToJson(false).dump();
    EXPECT_EQ(recorded.find("k-123"), std::string::npos) << "the advert key is a secret";
    Settings back = Settings::Parse(recorded, "recorded");
    EXPECT_EQ(back.difficulty, "harsh");
    EXPECT_EQ(back.windowWidth, 1600);
    EXPECT_TRUE(back.adAppKey.empty());
    EXPECT_EQ(Settings::Parse(s.ToJson(true).dump(), "full").adAppKey, "k-123");
    std::ofstream(path, std::ios::trunc) << R"({"difficulty": "easy"})";
    EXPECT_NE(ErrorOf([&] { Settings::Load(path); }).find("$.difficulty"), std::string::npos);
    // Text that came from no file is still reported under the label passed in.
    EXPECT_NE(ErrorOf([] { Settings::Parse("{oops", "rec"); }).find("rec"), std::string::npos);
}

TEST(SettingsFile, TheAdvertMediationConfigurationIsAnObjectOfCypherAndMessageKeptOutOfTheRecordedCopy) {
    const std::string config = R"({"cypher": 2, "message": "q8Zx0"})";
    // The configuration is a string that holds JSON, not a nested object. Building the outer
    // document with the library escapes its inner quotes.
    const Settings s = Settings::Parse(nlohmann::json{{"adMediationConfig", config}}.dump(), "settings");
    EXPECT_EQ(s.adMediationConfig, config) << "kept as given, to be handed over unchanged";
    EXPECT_EQ(s.ToJson(false).dump().find("q8Zx0"), std::string::npos) << "not in a recording";
    EXPECT_EQ(Settings::Parse(s.ToJson(true).dump(), "full").adMediationConfig, config);
    EXPECT_TRUE(Settings::Parse("{}", "settings").adMediationConfig.empty()) << "absent: the game's own";
    // In turn: no JSON, an array, no cypher, a cypher that is a string, no message, and a message
    // that is a number. One message covers them all.
    for (const char* bad : {"not json", R"([1, 2])", R"({"message": "m"})", R"({"cypher": "2", "message": "m"})",
                            R"({"cypher": 2})", R"({"cypher": 2, "message": 7})"}) {
        const std::string error =
            ErrorOf([&] { Settings::Parse(nlohmann::json{{"adMediationConfig", bad}}.dump(), "settings"); });
        EXPECT_NE(error.find("settings: $.adMediationConfig: expected the JSON text of an object"), std::string::npos)
            << bad << ": " << error;
    }
}

} // namespace

namespace {
// Goes through ParseJson, unlike Parse above, so the strict rules apply. The parsed document is
// dropped, since only the error matters.
std::string ParseError(const std::string& text) {
    return ErrorOf([&] { ParseJson(text, "f.json"); });
}
} // namespace

TEST(StrictParse, RefusesWhatNoContentMeans) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"duplicate key", R"({"a": 1, "b": {"c": 2, "c": 3}})", "f.json: $.b.c: the key \"c\" appears twice"},
        {"number overflow in an object", R"({"a": {"speed": 1e400}})",
         "f.json: $.a.speed: a number beyond the range of a double"},
        {"number overflow in an array", R"({"a": [1, -2e999]})",
         "f.json: $.a[1]: a number beyond the range of a double"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'),
         "f.json: $" + [] {
             std::string p;
             for (int i = 0; i < kMaxDepth; ++i) p += "[0]";
             return p;
         }() + ": nested deeper than 64 levels"},
        {"long key", "{\"" + std::string(300, 'k') + "\": 1}",
         "f.json: $." + std::string(195, 'k') + "...: a key longer than 256 bytes"},
        {"huge text", R"({"t": ")" + std::string(70000, 'x') + "\"}", "f.json: $.t: a text longer than 65536 bytes"},
        {"syntax", "{\n\"a\": 1,,\n}", "f.json: line 2: not valid JSON"},
        {"bad UTF-8", "{\"a\": \"\xff\"}", "f.json: line 1: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseError(c.text), c.message);
    }
    // Nesting up to the limit is fine.
    EXPECT_NO_THROW(ParseJson(std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']'), "f.json"));
}

TEST(StrictReads, NumbersAndTextsStayInsideWhatTheirFieldCanMean) {
    // The text has 8 characters but 24 bytes in UTF-8, so a limit counted in bytes would refuse it
    // at 8. The value of "neg" is one below the smallest 32-bit int.
    JsonNode j = ParseJson(R"({"big": 3e9, "huge": 1e308, "u": 18446744073709551615, "neg": -2147483649,
                               "f": 2000000, "t": "坚守待援坚守待援", "ok": 12.5})",
                           "f.json");
    struct Case {
        const char* name;
        std::function<void()> read;
        std::string message;
    };
    // 1e308 fits a double but not a float, so it is refused even with an infinite upper bound.
    // 18446744073709551615 must be shown as it stands; read as a signed 64-bit number it would
    // turn into -1.
    const Case cases[] = {
        {"float past the default bound", [&] { j.Float("big"); },
         "f.json: $.big: expected a number from -1e+06 to 1e+06, got 3000000000.0"},
        {"float past a float", [&] { j.Float("huge", 0, std::numeric_limits<float>::infinity()); },
         "f.json: $.huge: expected a number of at least 0, got 1e+308"},
        {"unsigned past every int", [&] { j.Int("u", 0); },
         "f.json: $.u: expected a whole number of at least 0, got 18446744073709551615"},
        {"int below the default bound", [&] { j.Int("neg"); },
         "f.json: $.neg: expected a whole number from -1000000000 to 1000000000, got -2147483649"},
        {"float past its field", [&] { j.Float("f", 0, 100); },
         "f.json: $.f: expected a number from 0 to 100, got 2000000"},
        {"text past its field", [&] { j.Text("t", 4); },
         "f.json: $.t: expected a text of at most 4 characters, got 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.read), c.message);
    }
    // Characters, not bytes, count toward a text's limit.
    EXPECT_EQ(j.Text("t", 8), "坚守待援坚守待援");
    EXPECT_FLOAT_EQ(j.Float("ok"), 12.5f);
}

TEST(StrictReads, EveryMemberMustBeReadOrDeclared) {
    const std::string text = R"({"a": 1, "list": [{"x": 1}, {"x": 2, "y": 3}], "raw": {"anything": 1}, "z": 0})";
    // A member nothing read fails, first in file order, with its path.
    JsonNode j = ParseJson(text, "f.json");
    j.Int("a");
    for (const JsonNode& e : j["list"].Elements()) e.Int("x");
    // Taking the raw value counts as reading all that lies below it, so "anything" isn't reported.
    j["raw"].raw();
    j.Int("z");
    // The second list element has a "y" that the loop above never asked for; it is the one member
    // left unread.
    EXPECT_EQ(ErrorOf([&] { j.CheckAllRead(); }), "f.json: $.list[1].y: unknown member \"y\"");
    // Deep in arrays of arrays and objects, the member named is the first left unread, with its whole path.
    JsonNode deep = ParseJson(R"({"grid": [[{"p": {"q": 1}}, {"p": {"q": 2, "typo": 3}}], [{"p": {"q": 4}}]],
                                  "late": 5})",
                              "f.json");
    for (const JsonNode& row : deep["grid"].Elements())
        for (const JsonNode& cell : row.Elements())
            cell["p"].Int("q");
    // An object's own members are checked before what lies inside them.
    EXPECT_EQ(ErrorOf([&] { deep.CheckAllRead(); }), "f.json: $.late: unknown member \"late\"");
    // With "late" read, the check goes on into the grid and finds the member in row 0, cell 1.
    deep.Int("late");
    EXPECT_EQ(ErrorOf([&] { deep.CheckAllRead(); }), "f.json: $.grid[0][1].p.typo: unknown member \"typo\"");
    // Has() alone does not count as a read.
    JsonNode k = ParseJson(R"({"a": 1})", "f.json");
    EXPECT_TRUE(k.Has("a"));
    EXPECT_EQ(ErrorOf([&] { k.CheckAllRead(); }), "f.json: $.a: unknown member \"a\"");
    // Declared members count as read; undeclared ones fail at once.
    JsonNode d = ParseJson(R"({"a": 1, "b": 2})", "f.json");
    // Declaring "c" is fine though the document has none: the list says what may appear, not what
    // must.
    d.Accept({"a", "b", "c"});
    EXPECT_NO_THROW(d.CheckAllRead());
    // "b" was declared a moment ago, yet each call judges the members by its own list alone.
    EXPECT_EQ(ErrorOf([&] { d.Accept({"a"}); }), "f.json: $.b: unknown member \"b\" (expected a)");
}

TEST(StrictReads, ACheckScopeChecksEveryDocumentLoadedInsideIt) {
    std::string path = ::testing::TempDir() + "scoped.json";
    std::ofstream(path, std::ios::trunc) << R"({"used": 1, "typo": 2})";
    {
        // The scope takes note of documents loaded while it exists, so Finish can report an unread
        // member without being handed the node.
        ContentCheck check;
        JsonNode j = LoadJsonFile(path, "scoped.json");
        j.Int("used");
        EXPECT_EQ(ErrorOf([&] { check.Finish(); }), "scoped.json: $.typo: unknown member \"typo\"");
    }
    // Outside a scope nothing is checked behind the loader's back.
    ContentCheck outer;
    {
        // Both members are declared, so the inner scope ends without complaint, and so must the
        // outer one around it.
        ContentCheck inner;
        LoadJsonFile(path, "scoped.json").Accept({"used", "typo"});
        EXPECT_NO_THROW(inner.Finish());
    }
    EXPECT_NO_THROW(outer.Finish());
}

TEST(ContentErrors, MessagesCutLongNamesAndValues) {
    // 10 << 20 is 10485760 characters. The message must stay below 300 and still end with the
    // reason, so the cut falls on the name and not on the text after it.
    const std::string longName(10 << 20, 'n');
    const std::string message = ErrorOf([&] { LoadJsonFile("/nonexistent/" + longName); });
    EXPECT_LT(message.size(), 300u);
    EXPECT_NE(message.find("...: $: cannot open the file"), std::string::npos);
    // A deep or large value is described in a few characters, without walking all of it.
    nlohmann::json deep = nlohmann::json::array();
    nlohmann::json* at = &deep;
    // Each step puts a one-element array in the current place and moves into its element, which
    // gives 50000 levels without recursion. It is built by hand because ParseJson refuses more
    // than 64 levels.
    for (int i = 0; i < 50000; ++i) at = &(*at = nlohmann::json::array({nullptr}))[0];
    JsonNode node(deep, "f.json");
    EXPECT_EQ(ErrorOf([&] { node.AsString(); }), "f.json: $: expected a string, got [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[...");
}
