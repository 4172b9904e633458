/*
 * Holds the table of sprites by name and fills it from JSON: Load passes each member to ReadSprite
 * and hands the result to Register. Find and Get then look names up in the same table.
 */
#include "engine/ui/Sprite.h"

#include "engine/assets/Json.h"

namespace engine {

std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& SpriteRegistry::Table() {
    // Built on first use, so the table exists even for a caller that runs during static
    // initialisation.
    static std::map<std::string, std::unique_ptr<Sprite>, std::less<>> table;
    return table;
}

const Sprite& SpriteRegistry::Register(Sprite sprite) {
    auto& table = Table();
    auto it = table.find(sprite.name);
    // Assigning into the existing object keeps its address, so pointers already handed out see the
    // new contents.
    if (it != table.end()) {
        *it->second = std::move(sprite);
        return *it->second;
    }
    // The key is copied first because the next line moves the sprite, name included.
    std::string key = sprite.name;
    auto owned = std::make_unique<Sprite>(std::move(sprite));
    const Sprite& ref = *owned;
    table.emplace(std::move(key), std::move(owned));
    return ref;
}

const Sprite* SpriteRegistry::Find(std::string_view name) {
    auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

const Sprite& SpriteRegistry::Get(std::string_view name, const JsonNode& where) {
    if (const Sprite* s = Find(name)) return *s;
    where.Fail("no sprite is named \"" + std::string(name) + "\"");
}

std::vector<const Sprite*> SpriteRegistry::All() {
    std::vector<const Sprite*> out;
    for (const auto& [name, sprite] : Table())
        out.push_back(sprite.get());
    return out;
}

Sprite ReadSprite(std::string name, const JsonNode& node) {
    if (!node.IsObject()) node.Fail("expected a sprite description (an object)");
    Sprite s;
    s.name = std::move(name);
    // The index of the matching string is cast to the enum, so this list must keep the order of
    // SpriteShape: "circle" is index 2, as is Circle.
    if (node.Has("shape"))
        s.shape = static_cast<SpriteShape>(node["shape"].AsChoice(
            {"rect", "roundedRect", "circle", "ring", "diamond", "triangle", "hexagon", "star"}));
    s.color = node.ColorOr("color", s.color);
    s.outlineColor = node.ColorOr("outlineColor", s.outlineColor);
    s.outline = node.FloatOr("outline", 0, 0, 0.5f);
    s.cornerRadius = node.FloatOr("cornerRadius", 0, 0, 0.5f);
    s.glyph = node.String("glyph", "");
    s.glyphColor = node.ColorOr("glyphColor", s.glyphColor);
    s.glyphScale = node.FloatOr("glyphScale", s.glyphScale, 0.05f, 2.0f);
    s.file = node.String("file", "");
    return s;
}

// Sprites are registered one at a time, so when an entry fails, those before it stay registered.
void SpriteRegistry::Load(const JsonNode& document) {
    for (const auto& [name, value] : document["sprites"].Members()) {
        if (name.empty()) value.Fail("a sprite name must not be empty");
        Register(ReadSprite(name, value));
    }
}

} // namespace engine
