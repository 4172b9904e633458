// The runs that prove the game over time: a looped run restarts cleanly, and random input breaks nothing.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using holdout::test::LastLine;
using holdout::test::RunProgram;

std::string Holdout(const std::string& args) { return std::string(HOLDOUT_BINARY) + " " + args; }

TEST(LongRun, ALoopedRunStartsEveryGameWithTheSameObjectsAndNoPoolPastItsCap) {
    // Left alone the player dies early, so ten minutes hold several games.
    const auto r = RunProgram(Holdout("--headless --loop --seconds 600 --seed 4"));
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json report = nlohmann::json::parse(LastLine(r.out))["loop"];
    ASSERT_GE(report["games"].get<int>(), 2) << r.out;
    const auto& starts = report["objectsAtStart"];
    ASSERT_EQ(starts.size(), report["games"].get<size_t>() + 1);
    for (const auto& count : starts) EXPECT_EQ(count, starts[0]) << report.dump();
    EXPECT_TRUE(report["poolsOverCapacity"].empty()) << report.dump();
    EXPECT_GT(report["residentMB"]["end"].get<double>(), 0);
    // One summary line per finished game before the report.
    EXPECT_EQ(static_cast<int>(std::count(r.out.begin(), r.out.end(), '\n')), report["games"].get<int>() + 1);
}

TEST(LongRun, RandomFingersTapsAndKeysPlayWithoutFault) {
    for (const char* seed : {"1", "2"}) {
        const auto r = RunProgram(Holdout(std::string("--headless --monkey --seconds 240 --seed ") + seed));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(LastLine(r.out).find("\"frames\":14400"), std::string::npos) << LastLine(r.out);
    }
}

TEST(LongRun, LoopAndMonkeyRefuseWhatTheyCannotGoWith) {
    for (const char* args : {"--loop --seconds 5", "--headless --bot --monkey --seconds 1"}) {
        const auto r = RunProgram(Holdout(args));
        EXPECT_EQ(r.status, 2) << args;
    }
}

} // namespace
