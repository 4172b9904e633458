#pragma once
// xvfb-run can end with a status of its own after the program it ran has finished well (5: it could not
// remove its temporary folder, which happens now and then on a busy machine). The window tests that start
// the game under xvfb-run therefore run it through a shell that writes the game's own exit status to a file,
// and read that.
#include <filesystem>
#include <fstream>
#include <string>

namespace holdout::test {

// Goes on xvfb-run's command line right before the program and its arguments.
inline std::string StatusKeepingShell(const std::filesystem::path& statusFile) {
    std::filesystem::remove(statusFile);
    return "sh -c '\"$0\" \"$@\"; echo $? > \"" + statusFile.string() + "\"' ";
}

// The program's own exit status if it wrote one, else `fallback` (xvfb-run's, when it never started it).
inline int ProgramStatus(const std::filesystem::path& statusFile, int fallback) {
    std::ifstream in(statusFile);
    int status = 0;
    return in >> status ? status : fallback;
}

} // namespace holdout::test
