/*
 * Records headless games into a folder of the test's own, then replays them in new processes and
 * compares summaries, statuses and messages. A recording brings its own seed, length and touches,
 * so a replay is given only the file. Options that clash with it are refused with status 2, while
 * a recording that cannot be read, written or matched to the content ends with status 1.
 */
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using holdout::test::LastLine;
using holdout::test::RunResult;

RunResult Holdout(const std::string& args) { return holdout::test::RunProgram(std::string(HOLDOUT_BINARY) + " " + args); }

class RecordReplay : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together give each test its own folder, even when
        // several test processes run at once.
        dir_ = fs::path(::testing::TempDir()) / ("holdout_replay_" + std::to_string(getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(RecordReplay, ABotGameReplaysToTheSameSummaryByteForByte) {
    const RunResult played = Holdout("--headless --bot --seed 5 --seconds 150 --record " + File("bot.rec"));
    ASSERT_EQ(played.status, 0) << played.err;
    // Seed, length and --bot are left out on purpose: an equal summary then shows that all three
    // effects came from the file.
    const RunResult replayed = Holdout("--headless --replay " + File("bot.rec"));
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(LastLine(replayed.out), LastLine(played.out));
    EXPECT_NE(LastLine(played.out).find("\"seed\":5"), std::string::npos) << "the seed comes from the file";
    // The bot's touches are the game: without them the same seed plays out otherwise.
    EXPECT_NE(LastLine(Holdout("--headless --seed 5 --seconds 150").out), LastLine(played.out));
}

TEST_F(RecordReplay, AReplayOfOtherContentStopsWithStatusOne) {
    ASSERT_EQ(Holdout("--headless --seconds 2 --record " + File("a.rec")).status, 0);
    const fs::path content = dir_ / "content";
    fs::copy(HOLDOUT_CONTENT_DIR, content, fs::copy_options::recursive);
    // A trailing line break leaves the JSON values as they were, so the refusal below shows that
    // the content check looks at more than parsed values.
    std::ofstream(content / "items" / "guns.json", std::ios::app) << "\n";
    const RunResult r = Holdout("--headless --content " + content.string() + " --replay " + File("a.rec"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("made with other content"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << "nothing was played";
}

TEST_F(RecordReplay, ADamagedOrMissingRecordingStopsWithStatusOne) {
    ASSERT_EQ(Holdout("--headless --seconds 2 --record " + File("a.rec")).status, 0);
    std::string bytes;
    {
        std::ifstream in(File("a.rec"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Flipping the lowest bit of the middle byte keeps the file's length and every other byte, so
    // the damage can't be noticed by size.
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(File("b.rec"), std::ios::binary) << bytes;
    for (const std::string& file : {File("b.rec"), File("missing.rec")}) {
        const RunResult r = Holdout("--headless --replay " + file);
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message: " << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(RecordReplay, AReplayTakesNothingThatWouldChangeTheGame) {
    // The named recording is never created. A missing one gives status 1, so status 2 here shows
    // that the options are judged before the file is opened.
    for (const char* extra : {"--seed 2", "--bot", "--seconds 5", "--record x.rec", "--frames 3"}) {
        const RunResult r = Holdout(std::string("--headless --replay whatever.rec ") + extra);
        EXPECT_EQ(r.status, 2) << extra;
        EXPECT_NE(r.err.find("--replay"), std::string::npos) << r.err;
    }
    const RunResult unwritable = Holdout("--headless --seconds 1 --record /nonexistent-dir/game.rec");
    // The options are well formed and only the file fails, hence 1 and not 2.
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("/nonexistent-dir/game.rec"), std::string::npos) << unwritable.err;
}

} // namespace
