/*
 * Places UI elements by combining anchors, size and pivot with the parent's layout. Layout climbs
 * to the canvas, whose root layout starts the chain, and LayoutIn applies one level at a time on
 * the way back. Nothing is cached here, so each query walks the chain again and sees the current
 * state of every ancestor. The position and corner queries all read that result.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

} // namespace

Vector2 RectTransform::offsetMin() const {
    // The lower-left corner measured from the lower-left anchor; the anchor span cancels out,
    // leaving only these fields.
    return anchoredPosition_ - Mul(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Mul(sizeDelta_, Vector2::One() - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // The opposite corner is read before either field changes, because it depends on both. With
    // pivot 0.5, size 100 and position 0, moving the minimum from -50 to -30 gives size 80 and
    // position 10, so the maximum stays at 50.
    Vector2 max = offsetMax();
    const Vector2 size = max - v;
    Set(sizeDelta_, size);
    Set(anchoredPosition_, v + Mul(size, pivot_));
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 min = offsetMin();
    const Vector2 size = v - min;
    Set(sizeDelta_, size);
    Set(anchoredPosition_, min + Mul(size, pivot_));
}

Vector3 RectTransform::localScale() const {
    return transform().localScale();
}

void RectTransform::SetLocalScale(Vector3 s) {
    transform().SetLocalScale(s);
}

float RectTransform::roll() const {
    return transform().localEulerAngles().z;
}

void RectTransform::SetRoll(float degrees) {
    transform().SetLocalRotation(Quaternion::Euler(0, 0, degrees));
}

RectTransform* RectTransform::parentRect() const {
    // A canvas is the root of its own layout, even when its object sits under another rectangle.
    if (GetComponent<Canvas>()) return nullptr;
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    for (const RectTransform* r = this; r;) {
        if (Canvas* c = r->GetComponent<Canvas>()) return c;
        Transform* p = r->transform().parent();
        r = p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
    }
    return nullptr;
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    Vector2 amin = parent.min() + Mul(anchorMin_, parent.size());
    Vector2 amax = parent.min() + Mul(anchorMax_, parent.size());
    return amin + Mul(amax - amin, pivot_);
}

RectLayout RectTransform::LayoutIn(const RectLayout& parent) const {
    const Rect& pr = parent.rect;
    // Anchors 0 to 1 in a parent 200 wide with a size delta of -20 give a width of 180. With pivot
    // 0.5 the local rectangle then runs from -90 to 90, since its origin is the pivot.
    Vector2 size = Mul(anchorMax_ - anchorMin_, pr.size()) + sizeDelta_;
    Vector2 pivotPos = AnchorReference(pr) + anchoredPosition_;
    Quaternion q = transform().localRotation();
    Vector3 s = transform().localScale();
    Vector3 ex = q * Vector3::Right() * s.x;
    Vector3 ey = q * Vector3::Up() * s.y;
    RectLayout out;
    out.toSurface =
        parent.toSurface * Affine2::Translation(pivotPos) * Affine2::Basis({ex.x, ex.y}, {ey.x, ey.y});
    out.rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    return out;
}

RectLayout RectTransform::Layout() const {
    if (const Canvas* c = GetComponent<Canvas>()) return c->RootLayout();
    if (const RectTransform* p = parentRect()) return LayoutIn(p->Layout());
    // Not under a canvas: laid out in a zero-sized parent at the origin.
    return LayoutIn(RectLayout{});
}

Vector2 RectTransform::position() const {
    return Layout().toSurface.Apply({0, 0});
}

void RectTransform::SetPosition(Vector2 surfacePoint) {
    if (GetComponent<Canvas>()) return;
    const RectTransform* p = parentRect();
    RectLayout parent = p ? p->Layout() : RectLayout{};
    Vector2 local = parent.toSurface.Inverse().Apply(surfacePoint);
    // Undoes the sum in LayoutIn, which adds the anchor reference to the anchored position, so the
    // pivot lands on the requested point.
    Set(anchoredPosition_, local - AnchorReference(parent.rect));
}

Vector2 RectTransform::SurfaceToLocal(Vector2 surfacePoint) const {
    return Layout().toSurface.Inverse().Apply(surfacePoint);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    RectLayout l = Layout();
    const Rect& r = l.rect;
    const Vector2 local[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    const Canvas* c = canvas();
    std::array<Vector3, 4> out;
    for (int i = 0; i < 4; ++i) {
        Vector2 s = l.toSurface.Apply(local[i]);
        out[static_cast<size_t>(i)] = c ? c->SurfaceToWorld(s) : Vector3(s.x, s.y, 0);
    }
    return out;
}

GameObject& CreateUiObject(Scene& scene, std::string name, Transform* parent) {
    GameObject& go = scene.CreateObject(std::move(name), parent);
    go.AddComponent<RectTransform>();
    return go;
}

} // namespace engine
