#pragma once
// The level's zoom: the pinch in the middle of the screen, the HUD's zoom buttons and the desktop's
// mouse wheel, all through the camera rig's field of view.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace Quarn::Level {

// "zoom": {"OpenZoom": true, "zoomInButton": "HUD/...", "zoomOutButton": "HUD/...", "clickClip": "ui_click"}.
// Needs the world's camera rig and the HUD holding the two buttons.
void BuildZoom(engine::Scene& scene, const engine::JsonNode& j);

} // namespace Quarn::Level
