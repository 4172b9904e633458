#pragma once
// The game in a window: SDL2 window and events, the GL renderer, the frame loop.
#include "app/Options.h"
#include "engine/assets/Settings.h"

namespace holdout {

// Plays the default level until quit, or for --frames frames (then writes --screenshot). Returns the
// process exit code; failures print one line to standard error.
int RunWindowed(const Options& options, const engine::Settings& settings);

} // namespace holdout
