/*
 * Reads UI elements by their corners, their active state up the parent chain, and their names,
 * searched depth first until the first match.
 */
#include "game/Bot/Screen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace Quarn::Bot {

OnScreenRect Place(const engine::RectTransform& r) {
    const auto c = r.GetWorldCorners();
    // Corners 0 and 2 are diagonal opposites; x values of 300 and 100 give centre 200 and half
    // width 100.
    return {{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f}, std::fabs(c[2].x - c[0].x) * 0.5f};
}

bool Shown(const engine::Component* c) {
    return c && c->gameObject().activeInHierarchy();
}

engine::GameObject* FindNamed(engine::Transform& t, std::string_view name) {
    if (t.gameObject().name() == name) return &t.gameObject();
    for (engine::Transform* child : t.children())
        if (engine::GameObject* found = FindNamed(*child, name)) return found;
    return nullptr;
}

engine::GameObject* FindNamed(const engine::Scene& scene, std::string_view name) {
    for (engine::Transform* root : scene.Roots())
        if (engine::GameObject* found = FindNamed(*root, name)) return found;
    return nullptr;
}

} // namespace Quarn::Bot
