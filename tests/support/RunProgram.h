#pragma once
// Runs a shell command (a built program with its arguments) and captures its exit status and streams.
#include <string>

namespace holdout::test {

struct RunResult {
    int status; // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};

RunResult RunProgram(const std::string& command);
// The last non-empty line of a program's output (a headless game's summary).
std::string LastLine(const std::string& text);

} // namespace holdout::test
