#pragma once
// The game in a window: SDL2 window and events, the GL renderer, the frame loop.
#include "app/Options.h"
#include "engine/assets/Settings.h"
#include "engine/input/InputRecording.h"

namespace holdout {

// Plays the default level until quit, or for --frames frames (then writes --screenshot). Returns the
// process exit code; failures print one line to standard error.
// With `replay`, its touches, keys and time steps are played instead of the window's and the bot's.
int RunWindowed(const Options& options, const engine::Settings& settings,
                const engine::InputRecording* replay = nullptr);

} // namespace holdout
