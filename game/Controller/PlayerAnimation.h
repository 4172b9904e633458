#pragma once

namespace engine {
class AnimatorRegistry;
}

namespace Quarn::Controller {

// Registers the state behaviours and animation event names of the player's animator controller.
// Call before that controller is loaded.
void RegisterPlayerAnimation(engine::AnimatorRegistry& registry);

} // namespace Quarn::Controller
