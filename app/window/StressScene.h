#pragma once
// A measuring scene for the renderer: HOLDOUT_RENDER_STRESS=N adds N low-poly creatures of three kinds
// walking about the origin (legs, tail and head posed procedurally every frame), trees, rocks, a laser
// beam and a smoke plume to the loaded level, so that --stats shows what instancing and culling hold to.
#include "engine/core/Scene.h"

namespace holdout::window {

void AddStressScene(engine::Scene& scene, int creatures);

} // namespace holdout::window
