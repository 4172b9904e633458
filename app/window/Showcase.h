#pragma once
// A look at the renderer's services for the smoke test and for eyeballing them: HOLDOUT_SHOWCASE=night turns
// the level to night with rain falling round the player, a spot light over the player, and at the top left a
// heart trace drawn by a UI material with, under it, a panel that blurs the view behind it; at the top, right
// of the middle, a UI image shows what an off-screen camera sees of a red block on a stage below the map.
// HOLDOUT_SHOWCASE=house puts the player on the ground floor of the tallest storeyed house (its storeys
// above and its roof cut away), house-roof the same with the see-through off; cut stands a glowing blue
// wall cut 2 m above its foot in front of the player, for a look at the cut's soft edge.
#include <string_view>

namespace engine {
class Scene;
}

namespace holdout::window {

// False for a name it does not know.
bool AddShowcase(engine::Scene& scene, std::string_view name);

} // namespace holdout::window
