#pragma once
// A measuring scene for the renderer: HOLDOUT_RENDER_STRESS=N adds N creatures of three kinds (the game's
// raptor, dilophosaurus and tyrannosaurus models with their animators, walking circles about the origin
// and posed by the renderer like the game's), trees, rocks, a laser beam and a smoke plume to the loaded
// level, so that --stats shows what instancing, culling and posing hold to.
#include "engine/core/Scene.h"

namespace holdout::window {

void AddStressScene(engine::Scene& scene, int creatures);

} // namespace holdout::window
