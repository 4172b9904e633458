#pragma once
// Sprites by name. The game's icons are drawn procedurally: a shape filled with a colour, an optional
// outline, and an optional glyph (a character or two of text) on top, so that no binary art is needed.
// A sprite may instead name an image file that the renderer loads.
//
// Sprites are assets, not scene objects: the registry outlives scenes, and a `const Sprite*` stays
// valid for the life of the program (registering a name again updates that sprite in place).
#include "engine/math/Color.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonNode;

enum class SpriteShape { Rect, RoundedRect, Circle, Ring, Diamond, Triangle, Hexagon, Star };

struct Sprite {
    std::string name;
    SpriteShape shape = SpriteShape::Rect;
    Color color = Color::White();
    Color outlineColor = Color::Clear();
    float outline = 0;      // outline width as a fraction of the smaller side
    float cornerRadius = 0; // RoundedRect: fraction of the smaller side
    std::string glyph;      // UTF-8, drawn centred
    Color glyphColor = Color::Black();
    float glyphScale = 0.6f; // glyph height as a fraction of the sprite's height
    std::string file;        // an image file under the content folder, instead of the shape
};

class SpriteRegistry {
public:
    // Adds or updates the sprite of that name; returns the registered sprite.
    static const Sprite& Register(Sprite sprite);
    static const Sprite* Find(std::string_view name);
    // The sprite of that name; throws ContentError at `where` when there is none.
    static const Sprite& Get(std::string_view name, const JsonNode& where);
    // Registers every sprite of a document {"sprites": {name: {shape, color, ...}}}.
    static void Load(const JsonNode& document);
    static std::vector<const Sprite*> All();

private:
    static std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& Table();
};

// Reads one sprite description; `name` is its key.
Sprite ReadSprite(std::string name, const JsonNode& node);

} // namespace engine
