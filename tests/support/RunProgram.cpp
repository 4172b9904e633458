#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace holdout::test {

RunResult RunProgram(const std::string& command) {
    // CTest runs the cases of a file in parallel processes: one stderr file per process and call.
    static int calls = 0;
    const std::string errFile = ::testing::TempDir() + "holdout_stderr_" + std::to_string(getpid()) + "_" +
                                std::to_string(++calls) + ".txt";
    // A game keeps its navigation tiles in a cache folder: one of this call's own, so that no run reads
    // what an earlier one left.
    const std::string cacheDir = ::testing::TempDir() + "holdout_cache_" + std::to_string(getpid()) + "_" +
                                 std::to_string(calls);
    std::filesystem::remove_all(cacheDir);
    RunResult r{};
    FILE* pipe = popen(("export XDG_CACHE_HOME='" + cacheDir + "'; " + command + " 2>" + errFile).c_str(), "r");
    if (!pipe) return {-1, {}, "cannot start " + command};
    std::array<char, 4096> buf;
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    in.close();
    std::remove(errFile.c_str());
    std::filesystem::remove_all(cacheDir);
    return r;
}

std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    size_t start = text.rfind('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end - start + 1);
}

} // namespace holdout::test
