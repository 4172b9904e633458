/*
 * Scrolling measures before it moves: GetBounds expresses the content's rectangle in the
 * viewport's local frame, the callers compute a shift in that frame, and MoveContent turns it into
 * a new anchored position. No scroll offset is stored, so the normalised positions are worked out
 * from the two layouts at each call.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace engine {
namespace {

// All four corners are mapped because a roll between the two frames tilts the rectangle; the
// result is the axis-aligned box around it. A 100 by 100 content turned 45 degrees gives a box
// about 141 wide.
Rect BoundsIn(const RectLayout& of, const Affine2& surfaceToLocal) {
    const Rect& r = of.rect;
    const Vector2 corners[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    float x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;
    for (Vector2 c : corners) {
        Vector2 p = surfaceToLocal.Apply(of.toSurface.Apply(c));
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// An overhang of up to this many viewport units counts as none, which also keeps the divisions
// below away from a zero range.
constexpr float kSlack = 1e-3f;

} // namespace

const RectTransform* ScrollRect::View() const {
    if (const RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::GetBounds(Bounds& out) const {
    const RectTransform* view = View();
    const RectTransform* c = content.Get();
    if (!view || !c) return false;
    RectLayout vl = view->Layout();
    out.view = vl.rect;
    out.content = BoundsIn(c->Layout(), vl.toSurface.Inverse());
    return true;
}

// The shift passes through surface coordinates into the frame of the content's parent, where the
// anchored position is measured, since scale and roll may differ between the frames. The event
// follows the move, so it carries the new positions; a zero shift raises none.
void ScrollRect::MoveContent(Vector2 d) {
    RectTransform* c = content.Get();
    const RectTransform* view = View();
    if (!c || !view || d == Vector2::Zero()) return;
    Vector2 surface = view->Layout().toSurface.ApplyVector(d);
    const RectTransform* parent = c->parentRect();
    RectLayout pl = parent ? parent->Layout() : RectLayout{};
    c->SetAnchoredPosition(c->anchoredPosition() + pl.toSurface.Inverse().ApplyVector(surface));
    onValueChanged.Invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

float ScrollRect::verticalNormalizedPosition() const {
    Bounds b;
    if (!GetBounds(b)) return 1;
    float range = b.content.height - b.view.height;
    if (range <= kSlack) return 1;
    // With a range of 200 and the view's bottom at 0, a content bottom of -200 gives 1 and one of
    // 0 gives 0.
    return Mathf::Clamp01((b.view.y - b.content.y) / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float n) {
    Bounds b;
    if (!GetBounds(b)) return;
    float range = b.content.height - b.view.height;
    if (range <= kSlack) return;
    float target = b.view.y - Mathf::Clamp01(n) * range;
    MoveContent({0, target - b.content.y});
}

// Runs from 0 with the left edges aligned to 1 with the right edges aligned.
float ScrollRect::horizontalNormalizedPosition() const {
    Bounds b;
    if (!GetBounds(b)) return 0;
    float range = b.content.width - b.view.width;
    if (range <= kSlack) return 0;
    return Mathf::Clamp01((b.view.x - b.content.x) / range);
}

void ScrollRect::SetHorizontalNormalizedPosition(float n) {
    Bounds b;
    if (!GetBounds(b)) return;
    float range = b.content.width - b.view.width;
    if (range <= kSlack) return;
    float target = b.view.x - Mathf::Clamp01(n) * range;
    MoveContent({target - b.content.x, 0});
}

void ScrollRect::OnBeginDrag(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& e) {
    Bounds b;
    const RectTransform* view = View();
    if (!GetBounds(b) || !view) return;
    Vector2 d = view->Layout().toSurface.Inverse().ApplyVector(e.delta);
    if (!horizontal_) d.x = 0;
    if (!vertical_) d.y = 0;
    // Keep the content covering the viewport: no gap opens at either end.
    if (d.y != 0) {
        float range = b.content.height - b.view.height;
        if (range <= kSlack) {
            d.y = 0;
        } else {
            // The limits are tops aligned and bottoms aligned. With range 200, view bottom 0 and
            // content bottom -30, a drag of 50 is cut to 30.
            float y = Mathf::Clamp(b.content.y + d.y, b.view.y - range, b.view.y);
            d.y = y - b.content.y;
        }
    }
    if (d.x != 0) {
        float range = b.content.width - b.view.width;
        if (range <= kSlack) {
            d.x = 0;
        } else {
            float x = Mathf::Clamp(b.content.x + d.x, b.view.x - range, b.view.x);
            d.x = x - b.content.x;
        }
    }
    MoveContent(d);
}

void ScrollRect::OnEndDrag(PointerEventData&) {}

} // namespace engine
