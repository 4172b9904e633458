#pragma once
// --record and --replay: the recording of a game made by either program (headless or windowed), and the
// checks a recording passes before it is played again.
#include "app/Options.h"
#include "engine/assets/Settings.h"
#include "engine/input/InputRecording.h"

#include <string>

namespace holdout {

// A recording about to start: the seed, the settings without secrets, the content's checksum.
engine::InputRecording BeginRecording(const Options& options, const engine::Settings& settings, bool headless);
// Writes the recording with the game's summary. Throws engine::RecordingError when it cannot be written.
void FinishRecording(engine::InputRecording& recording, const std::string& path, const std::string& summary);
// Checks up front that `path` can be written, so a long game is not played for nothing.
void CheckWritable(const std::string& path);

// Loads a recording to play again, with the settings it was made with. Throws engine::RecordingError
// naming the file when it is damaged, of another version or made with other content, and
// engine::ContentError when its settings are not valid.
engine::InputRecording LoadReplay(const std::string& path, engine::Settings& settings);

} // namespace holdout
