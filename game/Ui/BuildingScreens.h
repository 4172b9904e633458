#pragma once
// Builds the building screens from content/ui/building.json (see content/ui/README.md): the HUD's build
// button and the building menu with its three pages of cards, the description box, the details panel,
// the store's trading panel, the agent card, the placement confirm panel, and the selection hub that
// opens them. Build it after the HUD (it hides the HUD's sticks while the menu is open) and after the
// level's building kinds (each card names one).
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

#include <string>

namespace Quarn::Ui {

// Returns the screens' canvas object. Anything wrong is a ContentError naming the file and JSON path.
engine::GameObject& BuildBuildingScreens(engine::Scene& scene, const engine::JsonNode& screens);
engine::GameObject& BuildBuildingScreensFile(engine::Scene& scene, const std::string& relativePath = "ui/building.json");

} // namespace Quarn::Ui
