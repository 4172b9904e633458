#pragma once
// What the autoplayer reads off the screen as a player does: where a UI element lies, whether it is
// shown, and elements found by their names in the UI tree.
#include "engine/math/Vector.h"

#include <string_view>

namespace engine {
class Component;
class GameObject;
class RectTransform;
class Scene;
class Transform;
} // namespace engine

namespace Quarn::Bot {

struct OnScreenRect {
    engine::Vector2 centre;
    float halfWidth;
};

// Where an element of a screen-space canvas lies, in screen pixels.
OnScreenRect Place(const engine::RectTransform& r);
bool Shown(const engine::Component* c);
// The first object of that name below `t` (itself included), depth first; null when none.
engine::GameObject* FindNamed(engine::Transform& t, std::string_view name);
engine::GameObject* FindNamed(const engine::Scene& scene, std::string_view name);

} // namespace Quarn::Bot
