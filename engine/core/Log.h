#pragma once
// The debug log: diagnostic lines for developers and tests, never shown to the player.
#include <functional>
#include <string>
#include <string_view>

namespace engine::Log {

enum class Level { Debug, Warning, Error };

void Debug(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);

using Sink = std::function<void(Level, std::string_view)>;
int AddSink(Sink sink);
void RemoveSink(int id);

// Where lines are written besides the sinks: standard error (on by default) and an optional file.
void SetStderr(bool on);
bool SetFile(const std::string& path);

// While one is held, the lines for standard error are gathered and written together, in one write, when
// the last one ends: a pass that logs a line for each of dozens of reports (a fixed step's trigger
// reports) then costs one system call rather than one a line. Sinks and the file still get each line at
// once, and the order of the lines is kept.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

} // namespace engine::Log
