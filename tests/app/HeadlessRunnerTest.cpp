/*
 * Runs the built game as a child process and checks its exit status, its last output line and its
 * error text against the arguments it was given. One test also plays games inside the test process
 * through RunHeadless and compares them with the summary of a fresh process, while the two tests
 * of adverts and flags call AdConfigFrom and ParseOptions directly and play nothing. Status 0 goes
 * with a summary on standard output, 2 with refused options and 1 with content that fails to load.
 * In both failure cases standard output must stay empty.
 */
#include "app/Headless.h"
#include "app/Options.h"
#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/Manager/MediationLocalConfig.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using holdout::test::LastLine;
using holdout::test::RunResult;

// Runs the built game with arguments (shell-quoted by the caller), capturing both streams.
RunResult Holdout(const std::string& args) { return holdout::test::RunProgram(std::string(HOLDOUT_BINARY) + " " + args); }

TEST(HeadlessRunner, SameSeedSameSummaryByteForByte) {
    RunResult a = Holdout("--headless --seconds 3 --seed 7");
    RunResult b = Holdout("--headless --seconds 3 --seed 7");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(LastLine(a.out), LastLine(b.out));
    EXPECT_NE(LastLine(a.out).find("\"seed\":7"), std::string::npos);
    // The runner steps 60 frames to the second, so 3 seconds give 3 × 60 = 180 frames.
    EXPECT_NE(LastLine(a.out).find("\"frames\":180"), std::string::npos);
    EXPECT_NE(LastLine(a.out).find("\"gameSeconds\":3.0"), std::string::npos);
}

TEST(HeadlessRunner, TheBotPlaysItsOwnGameTheSameForTheSameSeed) {
    RunResult idle = Holdout("--headless --seconds 30 --seed 4");
    RunResult bot = Holdout("--headless --seconds 30 --seed 4 --bot");
    RunResult again = Holdout("--headless --seconds 30 --seed 4 --bot");
    ASSERT_EQ(bot.status, 0) << bot.err;
    // Seed and length are equal, so a difference can only come from the bot. Without this check a
    // flag that did nothing would still pass the comparison below.
    EXPECT_NE(LastLine(bot.out), LastLine(idle.out));
    EXPECT_EQ(LastLine(bot.out), LastLine(again.out));
    EXPECT_NE(LastLine(bot.out).find("\"frames\":1800,"), std::string::npos);
}

// Builds in memory what the flags --headless, --seed, --seconds and --bot give on the command
// line, so RunHeadless can play here the game that a child process plays. Other options keep their
// defaults.
holdout::Options Game(uint64_t seed, double seconds, bool bot) {
    holdout::Options o;
    o.headless = true;
    o.seed = seed;
    o.seconds = seconds;
    o.bot = bot;
    return o;
}

// Long enough for waves to come, creatures to be built and killed, loot to drop and, without the bot,
// the player to die.
constexpr int kReplaySeconds = 160;

TEST(HeadlessRunner, ASeedReplaysItsGameInOneProcessWhateverRanBefore) {
    // This sets the root for the test process only, where RunHeadless loads its content; the child
    // processes get nothing from it.
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    for (bool bot : {false, true}) {
        const std::string args =
            "--headless --seed 1 --seconds " + std::to_string(kReplaySeconds) + (bot ? " --bot" : "");
        const std::string fresh = LastLine(Holdout(args).out);
        // 160 seconds make 9600 frames. Checking the count first keeps a failed or shortened run
        // from becoming the reference for the comparisons below.
        ASSERT_NE(fresh.find("\"frames\":" + std::to_string(kReplaySeconds * 60) + ","), std::string::npos)
            << fresh;

        EXPECT_EQ(holdout::RunHeadless(Game(1, kReplaySeconds, bot)), fresh) << args << ", first game here";
        // These games differ from the reference in seed, length or bot. Their summaries are
        // dropped: they are played only for the state they may leave in the process.
        for (const holdout::Options& other : {Game(2, 40, bot), Game(1, 20, !bot), Game(6, 70, !bot)})
            holdout::RunHeadless(other);
        // Left behind by earlier code: a game quit through its quit key, draws scripted for a test.
        engine::Application::Quit();
        engine::Random::Script({0.5, 0.5, 0.5});
        // Nothing here clears the quit request or the scripted draws, so this matches only if
        // RunHeadless starts free of both.
        EXPECT_EQ(holdout::RunHeadless(Game(1, kReplaySeconds, bot)), fresh) << args << ", after other games";
    }
}

// Settings::Load gives defaults for an absent file, so a file named on the command line needs its
// own check. Its absence counts as a usage mistake, with status 2.
TEST(HeadlessRunner, ASettingsFileAskedForByNameMustExist) {
    RunResult r = Holdout("--headless --frames 1 --settings /nonexistent/holdout-settings.json");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/nonexistent/holdout-settings.json"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << "no game was played";
}

TEST(HeadlessRunner, FramesOption) {
    RunResult r = Holdout("--headless --frames 10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(LastLine(r.out).find("\"frames\":10,"), std::string::npos);
}

TEST(HeadlessRunner, BadOptionsExitWithStatusTwoAndTheUsage) {
    // In turn: a value that is no number, a negative count, an unknown flag, a flag without its
    // value, and two flags that both set the length.
    for (const char* args : {"--seconds abc", "--frames -3", "--frobnicate", "--seed", "--seconds 1 --frames 2"}) {
        RunResult r = Holdout(std::string("--headless ") + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: holdout"), std::string::npos) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    EXPECT_NE(Holdout("--headless --frames -3").err.find("--frames expects a whole number of at least 0, got \"-3\""),
              std::string::npos);
}

TEST(HeadlessRunner, OptionsThatCannotDoWhatTheySayAreRefused) {
    struct Case {
        const char* args;
        const char* message;
    };
    // The arguments pass through a shell, so '' arrives as an empty argument and ' 5' keeps its
    // leading space. 18446744073709551616 is 2^64, one more than the largest seed.
    const Case cases[] = {
        {"--headless --seconds 1e300", "--seconds expects a number from 0 to 604800 (a week), got \"1e300\""},
        {"--headless --seconds inf", "--seconds expects a number from 0 to 604800"},
        {"--headless --frames 1 --content ''", "--content needs a content folder, got an empty name"},
        {"--headless --frames 1 --settings ''", "--settings needs a file name, got an empty name"},
        {"--headless --frames 1 --log ''", "--log needs a file name, got an empty name"},
        {"--headless --frames 1 --screenshot shot.png", "--screenshot needs the window: drop --headless"},
        {"--headless --seed -1", "--seed expects a whole number from 0 to 18446744073709551615, got \"-1\""},
        {"--headless --seed 18446744073709551616", "--seed expects a whole number from 0 to 18446744073709551615"},
        {"--headless --seed ' 5'", "--seed expects a whole number"},
        {"--headless --seed 1e3", "--seed expects a whole number"},
    };
    for (const Case& c : cases) {
        RunResult r = Holdout(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    // A long value is cut in the message.
    RunResult longSeed = Holdout("--headless --seed " + std::string(5000, '9') + "x");
    // The value has 5001 characters. The first line break must come within 200, which also fails
    // if there is no line break at all, since find then returns npos.
    EXPECT_EQ(longSeed.status, 2);
    EXPECT_LT(longSeed.err.find('\n'), 200u);
}

TEST(HeadlessRunner, EverySeedOfSixtyFourBitsRuns) {
    // This seed is 2^64 - 1. Passing through a double would round it up to 2^64, and a signed type
    // would print -1, so the summary must show every digit unchanged.
    RunResult top = Holdout("--headless --frames 2 --seed 18446744073709551615");
    ASSERT_EQ(top.status, 0) << top.err;
    EXPECT_NE(LastLine(top.out).find("\"seed\":18446744073709551615"), std::string::npos) << LastLine(top.out);
}

TEST(HeadlessRunner, BadContentExitsWithStatusOneNamingTheFileAndPath) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at once out of each other's folders.
    fs::path dir = fs::path(::testing::TempDir()) / ("bad_content_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(HOLDOUT_CONTENT_DIR, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "level/default.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // The replaced text is 14 characters long, quotes included. The first match is the one the
    // error must name as pools[0]; if the text is gone from the content, replace throws on npos
    // and the test fails.
    text.replace(text.find("\"capacity\": 16"), 14, "\"capacity\": -16");
    std::ofstream(dir / "level/default.json", std::ios::trunc) << text;
    RunResult r = Holdout("--headless --frames 1 --content " + dir.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("level/default.json: $.pools[0].capacity: expected a whole number from 1 to 100000, got -16"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty());
}

TEST(HeadlessRunner, AdvertsStartWithMediationOffTheSdksDebugOnAndTheLocalMediationConfiguration) {
    engine::Settings settings;
    engine::ads::AdConfig ads = holdout::AdConfigFrom(settings, false);
    EXPECT_FALSE(ads.mediation);
    EXPECT_TRUE(ads.debug);
    EXPECT_STREQ(ads.mediationConfig.c_str(), MediationLocalConfig::CONFIG_JSON_STR);
    settings.adMediationConfig = R"({"cypher": 3, "message": "Zm9v"})";
    // The second argument was false above and is true here, yet mediation must stay off both
    // times.
    ads = holdout::AdConfigFrom(settings, true);
    EXPECT_EQ(ads.mediationConfig, settings.adMediationConfig) << "the player's own replaces the game's";
    EXPECT_FALSE(ads.mediation);
}

TEST(Options, ParsesTheDocumentedFlags) {
    holdout::Options o = holdout::ParseOptions({"--headless", "--seconds", "2.5", "--seed", "9", "--bot", "--log", "x.log"});
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_TRUE(o.bot);
    EXPECT_EQ(o.logFile, "x.log");
    // Common number parsers accept "nan", so it needs a refusal of its own, and "12x" must not
    // pass as 12 on the strength of its first digits.
    EXPECT_THROW(holdout::ParseOptions({"--seconds", "nan"}), std::invalid_argument);
    EXPECT_THROW(holdout::ParseOptions({"--seed", "12x"}), std::invalid_argument);
}

} // namespace
