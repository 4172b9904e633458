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

} // namespace engine::Log
