#pragma once
// What a canvas hands the renderer: a flat list of items in drawing order (later items over earlier ones).
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <array>
#include <string>
#include <vector>

namespace engine {

struct Sprite;
class Material;
class RenderTexture;

struct DrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    Ref<GameObject> object;
    // The element's local rectangle and the map from it to surface coordinates (screen pixels on a
    // screen-space canvas, the canvas object's local units on a world-space one).
    Rect rect;
    Affine2 toSurface;
    // Bottom-left, top-left, top-right, bottom-right: screen pixels (z 0) or world positions.
    std::array<Vector3, 4> corners;
    // Colour with every canvas group's alpha above the element applied.
    Color color;
    // Clip rectangle in surface coordinates (from the masks above the element), when `clipped`.
    bool clipped = false;
    Rect clip;

    // Images.
    const Sprite* sprite = nullptr;
    const Material* material = nullptr;
    const RenderTexture* texture = nullptr;
    // The visible polygon in local coordinates (see Image::FilledShape).
    std::vector<Vector2> shape;

    // Texts: the lines as wrapped, the font size in local units and the distance between baselines.
    std::vector<std::string> lines;
    float fontSize = 0;
    float lineHeight = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

} // namespace engine
