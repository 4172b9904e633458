#pragma once
// The rectangle of a UI element, kept beside the object's Transform. The element's placement inside its
// parent rectangle comes from anchors, pivot, anchored position and size; its local scale and roll (the
// turn about the screen axis, positive counter-clockwise) are the Transform's own local scale and local
// rotation, so any code or tween that scales or turns the Transform scales or turns the element.
//
// Coordinates. A screen-space canvas lays its elements out in canvas units, which its reference
// resolution scales to screen pixels (origin bottom-left, y up). "Surface" coordinates are screen
// pixels for a screen-space canvas and the canvas object's local units for a world-space one.
#include "engine/core/Component.h"
#include "engine/ui/Affine2.h"

#include <array>
#include <cstring>

namespace engine {

class Canvas;

// Where an element lies: its local rectangle (around its pivot) and the map from local to surface.
struct RectLayout {
    Affine2 toSurface;
    Rect rect;
};

class RectTransform final : public Component {
public:
    RectTransform() { marksUiElement_ = true; }

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    // Every setter that changes a value tells the object (GameObject::UiChanged), so that kept layouts lay
    // out again.
    void SetAnchorMin(Vector2 v) { Set(anchorMin_, v); }
    void SetAnchorMax(Vector2 v) { Set(anchorMax_, v); }
    void SetAnchors(Vector2 min, Vector2 max) { Set(anchorMin_, min), Set(anchorMax_, max); }
    void SetPivot(Vector2 v) { Set(pivot_, v); }
    void SetAnchoredPosition(Vector2 v) { Set(anchoredPosition_, v); }
    void SetSizeDelta(Vector2 v) { Set(sizeDelta_, v); }
    // Edges relative to the anchors: lower-left and upper-right corners.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    Vector3 localScale() const;
    void SetLocalScale(Vector3 s);
    float roll() const;
    void SetRoll(float degrees);

    // The layout, computed from the canvas down.
    RectLayout Layout() const;
    // The layout inside a parent whose layout is known.
    RectLayout LayoutIn(const RectLayout& parent) const;
    Rect rect() const { return Layout().rect; }
    float width() const { return rect().width; }
    float height() const { return rect().height; }

    // The pivot in surface coordinates (screen pixels on a screen-space canvas).
    Vector2 position() const;
    // Moves the element so that its pivot lies at `surfacePoint` (changes the anchored position).
    void SetPosition(Vector2 surfacePoint);
    // A surface point in this element's local coordinates (relative to its pivot).
    Vector2 SurfaceToLocal(Vector2 surfacePoint) const;
    // Bottom-left, top-left, top-right, bottom-right: screen pixels (z 0) on a screen-space canvas,
    // world positions on a world-space one.
    std::array<Vector3, 4> GetWorldCorners() const;

    // The canvas this element lies on (its own or the nearest one above it); null when none.
    Canvas* canvas() const;
    // The rectangle of the parent object; null at a canvas or when the parent has none.
    RectTransform* parentRect() const;

private:
    Vector2 AnchorReference(const Rect& parentRect) const;
    void Set(Vector2& field, Vector2 v) {
        // Bit for bit: a NaN stored over a NaN is no change either.
        if (std::memcmp(&field, &v, sizeof v) == 0) return;
        field = v;
        UiChanged();
    }

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
};

// A new object with a RectTransform under `parent`.
GameObject& CreateUiObject(Scene& scene, std::string name, Transform* parent);

} // namespace engine
