#pragma once
// The game screen's HUD: the move and aim sticks with the fire-mode toggle, the resource strip (gold,
// wood, power, population), the tip panel, the floating resource labels, the combat-text pool, and the
// scene loader with its fade curtain.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace Quarn::Ui {

// Builds the HUD described by `hud` (content/ui/hud.json) into the scene and returns its canvas object.
// World-space canvases take touches through the main camera from then on (Canvas::SetWorldToScreen).
// The combat-text pool joins the scene's PoolManager, which must exist already. With a "resources"
// section it also creates the ResourceManager with those starting stocks.
//
// "sceneLoader" holds its own UI tree ("layout") and the path in it of the curtain image
// ("Blackground"). The tree's root is a screen canvas sorting above every screen canvas the scene has
// so far (build the HUD after the player's and the shooter's screens), and the QSceneManager goes on
// it. The curtain covers the whole screen (it and every parent up to the root stretched), starts as
// transparent black and takes no touches.
//
// The layout ("layout", a UI tree, see engine/ui/UiBuilder.h) must hold these objects under its root:
//   InputUi/MoveInput (+ Handle), InputUi/AimInput (+ Handle, CancelUi), InputUi/AutoShootButton,
//   ResourceStrip/{Gold,Wood,Power,Housing}/{Icon,Text}, TipPanel (+ WarningText), ResourceLabels.
// Anything missing or wrong is a ContentError naming the file and path.
engine::GameObject& BuildHud(engine::Scene& scene, const engine::JsonNode& hud);

// Loads content/<relativePath> and builds it.
engine::GameObject& BuildHudFile(engine::Scene& scene, const std::string& relativePath = "ui/hud.json");

} // namespace Quarn::Ui
