#pragma once
// The desktop's second stick: WASD or the arrows push the on-screen move stick with a finger of their
// own (Shift pushes it past the walk zone, so the player runs), leaving the mouse free to aim.
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace holdout::window {

class KeyboardStick {
public:
    static constexpr int kFinger = 30;

    // Call once per frame after the window's events and before the scene steps.
    void Feed(engine::Scene* scene);

private:
    engine::GameObject* FindStick(engine::Scene& scene);

    engine::Ref<engine::GameObject> stick_;
    bool down_ = false;
    engine::Vector2 last_;
};

} // namespace holdout::window
