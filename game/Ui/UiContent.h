#pragma once
// Helpers for the builders that wire game components to UI trees read from content: each failure is a
// ContentError at the JSON node that named the missing piece.
#include "engine/assets/Json.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiBuilder.h"

#include <string>
#include <string_view>

namespace Quarn::Ui {

// The component T of the descendant at `path` of `root`; `what` says what it must carry ("a text").
template <class T>
T& Need(engine::GameObject& root, const std::string& path, const engine::JsonNode& where, const char* what) {
    engine::GameObject& go = engine::FindUiPath(root, path, where);
    T* c = go.GetComponent<T>();
    if (!c) where.Fail("\"" + path + "\" needs " + what);
    return *c;
}

// The sprite named by the member `key` of `j`.
inline const engine::Sprite* SpriteField(const engine::JsonNode& j, std::string_view key) {
    return &engine::SpriteRegistry::Get(j.String(key), j[key]);
}

} // namespace Quarn::Ui
