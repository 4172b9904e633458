#pragma once
// The game in a window: SDL2 window and events, the GL renderer, the frame loop.
#include "app/Options.h"
#include "engine/assets/Settings.h"
#include "engine/input/InputRecording.h"

#include <cstdint>
#include <functional>

namespace holdout {

namespace window {
class ScriptedInput;
}

// Watches a windowed game from inside the process, as a person at the window would: after every frame
// it looks at the game and may add touches and keys for later frames to the input script. Returning
// false ends the game there.
using FrameWatch = std::function<bool(int64_t frame, window::ScriptedInput& script)>;

// Plays the default level until quit, or for --frames frames (then writes --screenshot). Returns the
// process exit code; failures print one line to standard error.
// With `replay`, its touches, keys and time steps are played instead of the window's and the bot's.
int RunWindowed(const Options& options, const engine::Settings& settings,
                const engine::InputRecording* replay = nullptr, const FrameWatch& watch = {});

} // namespace holdout
