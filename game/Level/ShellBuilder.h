#pragma once
// The shell around the game screen, from content/shell/shell.json: the hurt pulse of the post
// effects, the heartbeat display, the bloody screen frame, the see-through of buildings and
// occluders, the UI manager, the settings panel, the death screen and the tutorial. Built after the
// player and the HUD, whose objects it wires to. Its format is described in content/shell/README.md.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

#include <functional>

namespace Quarn::Level {

struct ShellOptions {
    // The first game of the run opens with the tutorial.
    bool tutorial = false;
    // Called when the player changed the resolution or the frame-rate limit in the settings panel, to keep
    // them for the next start (engine::Screen and Application hold the new values).
    std::function<void()> keepScreen;
};

void BuildShell(engine::Scene& scene, const engine::JsonNode& shell, const ShellOptions& options = {});

// Loads content/<relativePath> and builds it.
void BuildShellFile(engine::Scene& scene, const std::string& relativePath, const ShellOptions& options = {});

// Whether the tutorial has been opened by a game of this run already (it opens once, at the start of
// the first game).
bool TutorialShown();
void ResetTutorialShown();

} // namespace Quarn::Level
