// A game played in the window (a scripted session of touches and keys) and recorded, played again
// headless: the two end the same way.
#include "tests/support/RunProgram.h"
#include "tests/window/ProgramStatus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The windowed run writes a recording and the headless run reads it back. Both print their summary
// as the last line, and the two lines are compared as whole text, so a difference in any reported
// value fails the test.
TEST(WindowReplay, AWindowedSessionRecordedReplaysHeadlessToTheSameSummary) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("holdout_window_replay_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // Not the window's usual size: the replay must take the screen from the recording, or the sticks'
    // touches land elsewhere.
    std::ofstream(dir / "settings.json") << R"({"windowWidth": 1024, "windowHeight": 600, "frameLimit": 0})";
    // Touches 1 and 2 are both down from frame 30 to 90, and the keys follow once both are up. The
    // last event comes at frame 262, within the 300 frames played.
    std::ofstream(dir / "input.txt") << "10 down 1 0.18 0.25\n"
                                        "20 move 1 0.24 0.36\n"
                                        "30 down 2 0.82 0.25\n"
                                        "40 move 2 0.78 0.30\n"
                                        "90 up 2 0.78 0.30\n"
                                        "150 move 1 0.12 0.30\n"
                                        "200 up 1 0.12 0.30\n"
                                        "210 key W down\n"
                                        "212 key Shift down\n"
                                        "260 key Shift up\n"
                                        "262 key W up\n";
    const std::string rec = (dir / "session.rec").string();
    holdout::test::RunResult window = holdout::test::RunProgram(
        "cd '" + dir.string() + "' && LSAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + (dir / "data").string() +
        "' HOLDOUT_INPUT_SCRIPT='" + (dir / "input.txt").string() +
        "' LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x720x24' " +
        holdout::test::StatusKeepingShell(dir / "status.txt") + HOLDOUT_BINARY +
        " --frames 300 --screenshot '" + (dir / "shot.png").string() + "' --settings '" +
        (dir / "settings.json").string() + "' --record '" + rec + "'");
    // This has to replace the status before the check below, which must judge the game and not
    // xvfb-run.
    window.status = holdout::test::ProgramStatus(dir / "status.txt", window.status);
    ASSERT_EQ(window.status, 0) << window.err;
    const std::string played = holdout::test::LastLine(window.out);
    // Without this, two sessions that both stopped early could still agree.
    ASSERT_NE(played.find("\"frames\":300"), std::string::npos) << played;

    // The replay is given neither the settings file nor the input script: the recording is its
    // only argument besides the headless switch.
    const holdout::test::RunResult replay =
        holdout::test::RunProgram(std::string(HOLDOUT_BINARY) + " --headless --replay '" + rec + "'");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(holdout::test::LastLine(replay.out), played);
    // A failed ASSERT returns before this line, so the folder with the recording then stays on
    // disk.
    fs::remove_all(dir);
}

} // namespace
