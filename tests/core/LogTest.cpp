/*
 * Checks that lines logged under a batch reach standard error in one go when the outermost batch
 * ends, while sinks hear them as they are logged. The test points the process's standard error at
 * a temporary file, reads that file back between log calls and compares it with what a sink
 * collected.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Standard error sent to a file for the test's life.
class StderrToFile {
public:
    StderrToFile() : path_(testing::TempDir() + "log_test_stderr.txt") {
        std::fflush(stderr);
        saved_ = dup(fileno(stderr));
        std::FILE* f = std::fopen(path_.c_str(), "w");
        // Redirecting the descriptor rather than the stream catches output however it is written;
        // the descriptor keeps the file open after f is closed.
        dup2(fileno(f), fileno(stderr));
        std::fclose(f);
        engine::Log::SetStderr(true);
    }
    ~StderrToFile() {
        // Flush first, or buffered text would land in the restored standard error.
        std::fflush(stderr);
        dup2(saved_, fileno(stderr));
        close(saved_);
        std::remove(path_.c_str());
    }
    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string path_;
    int saved_ = -1;
};

TEST(Log, ABatchWritesItsLinesTogetherWhenTheLastOneEndsAndSinksHearThemAtOnce) {
    StderrToFile err;
    std::vector<std::string> heard;
    const int sink = engine::Log::AddSink([&](engine::Log::Level, std::string_view line) { heard.emplace_back(line); });
    engine::Log::Debug("before");
    {
        const engine::Log::Batch outer;
        engine::Log::Debug("Raptor");
        {
            const engine::Log::Batch inner;
            engine::Log::Warning("Wolf");
        }
        EXPECT_EQ(err.Text(), "before\n") << "an inner batch ending writes nothing while the outer one holds";
        // Another thread's line is not held by this thread's batch.
        std::thread([] { engine::Log::Debug("elsewhere"); }).join();
        engine::Log::Error("Terrain");
        EXPECT_EQ(err.Text(), "before\nelsewhere\n");
        EXPECT_EQ(heard, (std::vector<std::string>{"before", "Raptor", "Wolf", "elsewhere", "Terrain"}));
    }
    EXPECT_EQ(err.Text(), "before\nelsewhere\nRaptor\nwarning: Wolf\nerror: Terrain\n");
    engine::Log::Debug("after");
    EXPECT_EQ(err.Text(), "before\nelsewhere\nRaptor\nwarning: Wolf\nerror: Terrain\nafter\n");
    // The sink writes to heard, a local, so it has to go before the test returns.
    engine::Log::RemoveSink(sink);
}

} // namespace
