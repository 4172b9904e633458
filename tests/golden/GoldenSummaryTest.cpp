// The headless summaries of seeds 1-5 over 480 game seconds, with and without the autoplayer, byte for byte.
//
// They catch a change to what the game does that nobody meant: a faster frame loop, a reordered update or a
// different container must leave every run exactly as it was. A change that alters gameplay or the summary on
// purpose regenerates the files with scripts/regenerate-golden-summaries.sh in the same commit and says so in
// its message; a change that alters them by accident is a bug to fix, not a file to regenerate.
//
// Each case is its own CTest test (about a second of release build each), so the ten run in parallel.
// Each game keeps its built navigation tiles in a cache folder of its own, made empty for it, so that no
// case reads what an earlier run left; two cases play a game again over the tiles the first wrote.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Case {
    int seed;
    bool bot;
    bool baked = false; // played over the navigation tiles an earlier game of the same level wrote
};

std::string FileName(const Case& c) { return "seed-" + std::to_string(c.seed) + (c.bot ? "-bot" : "") + ".json"; }

// The last line the game prints on stdout, without its newline.
std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    size_t start = text.rfind('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end + 1 - start);
}

class GoldenSummary : public ::testing::TestWithParam<Case> {};

TEST_P(GoldenSummary, MatchesTheRecordedRunByteForByte) {
    const Case c = GetParam();
    std::ifstream in(std::string(HOLDOUT_GOLDEN_DIR) + "/" + FileName(c), std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << FileName(c) << "; run scripts/regenerate-golden-summaries.sh";
    std::string golden = LastLine(std::string(std::istreambuf_iterator<char>(in), {}));

    const std::filesystem::path cache = std::filesystem::temp_directory_path() /
                                        ("holdout-golden-" + std::to_string(getpid()) + "-" + FileName(c) +
                                         (c.baked ? "-baked" : ""));
    std::filesystem::remove_all(cache);
    const std::string env = "XDG_CACHE_HOME='" + cache.string() + "' ";
    std::filesystem::path baked;
    std::filesystem::file_time_type bakedAt;
    if (c.baked) {
        const std::string first = env + HOLDOUT_BINARY + " --headless --seconds 0 --content " + HOLDOUT_CONTENT_DIR +
                                  " > /dev/null 2>&1";
        ASSERT_EQ(std::system(first.c_str()), 0) << first;
        ASSERT_FALSE(std::filesystem::is_empty(cache / "holdout")) << "the first game wrote no tiles";
        baked = std::filesystem::directory_iterator(cache / "holdout")->path();
        bakedAt = std::filesystem::last_write_time(baked);
    }
    // The same command line the script uses.
    std::string cmd = env + HOLDOUT_BINARY + " --headless --seconds 480 --seed " + std::to_string(c.seed) +
                      (c.bot ? " --bot" : "") + " --content " + HOLDOUT_CONTENT_DIR;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << " failed";
    // A game that read the tiles back left the file as it was; one that built them wrote it anew.
    if (c.baked) {
        EXPECT_EQ(std::filesystem::last_write_time(baked), bakedAt) << baked << " was written again";
    }
    std::filesystem::remove_all(cache);

    EXPECT_EQ(LastLine(out), golden)
        << "the summary of " << FileName(c) << " changed. If the change to gameplay is meant, regenerate the "
        << "files with scripts/regenerate-golden-summaries.sh in the same commit; if not, it is a bug.";
}

INSTANTIATE_TEST_SUITE_P(Seeds, GoldenSummary,
                         ::testing::Values(Case{1, false}, Case{1, true}, Case{2, false}, Case{2, true},
                                           Case{3, false}, Case{3, true}, Case{4, false}, Case{4, true},
                                           Case{5, false}, Case{5, true}, Case{2, false, true},
                                           Case{2, true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Seed" + std::to_string(info.param.seed) + (info.param.bot ? "Bot" : "") +
                                    (info.param.baked ? "OverBakedTiles" : "");
                         });

} // namespace
