/*
 * Lays out a canvas's tree of elements and turns it into draw items and hit results. Walk goes
 * depth first from the root rectangle and hands a Visit to a callback, with the alpha, hit
 * blocking and clip gathered on the way down. BuildDrawList and RaycastByWalking are such
 * callbacks. Raycast on a screen-space canvas instead tests rectangles kept between calls, which
 * LayOutHitRects renews through the same Walker when the hit key changes. Surface coordinates are
 * screen pixels in screen space and the canvas object's local units in world space.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>

namespace engine {

// What a walk passes to its callback for one object. The layout pointer refers to a local of the
// walk, so a callback must copy what it wants to keep. The clip comes from masks above the object,
// not from its own.
struct Canvas::Visit {
    const GameObject* object;
    const RectLayout* layout;
    float alpha;         // product of the canvas groups above and on the object
    bool blocksRaycasts; // no group above or on it stops hits
    bool clipped;
    Rect clip;              // surface coordinates
    const Graphic* target;  // the first graphic on the object that takes hits; null when none
};

namespace {

// The upright box around the four mapped corners. For a rotated rectangle it is larger than the
// shape: a 100x100 square turned by 45 degrees gives a box about 141 wide, and a mask on it clips
// to that box.
Rect SurfaceBounds(const RectLayout& l) {
    const Rect& r = l.rect;
    Vector2 p[4] = {l.toSurface.Apply(r.min()), l.toSurface.Apply({r.x, r.y + r.height}),
                    l.toSurface.Apply(r.max()), l.toSurface.Apply({r.x + r.width, r.y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

// Compares which side of each edge the point lies on. Mixed signs mean outside, so either winding
// works, and a point on an edge counts as inside.
bool InsideConvexQuad(const Vector2 (&q)[4], Vector2 p) {
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        float c = Cross(q[(i + 1) % 4] - q[i], p - q[i]);
        pos = pos || c > 0;
        neg = neg || c < 0;
    }
    return !(pos && neg);
}

} // namespace

// Blends the two ratios in log space, which makes the result a geometric mean. For a 2400x1080
// screen and a 1920x1080 reference the ratios are 1.25 and 1: match 0 gives 1.25, match 1 gives 1,
// and match 0.5 gives about 1.118. Sizes of zero or less return 1, which keeps them out of the
// logarithms and keeps RootLayout from dividing by zero.
float Canvas::scaleFactor() const {
    if (renderMode_ == RenderMode::WorldSpace) return 1;
    Vector2 screen = Input::screenSize();
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution_.x <= 0 || referenceResolution_.y <= 0)
        return 1;
    float lw = std::log2(screen.x / referenceResolution_.x);
    float lh = std::log2(screen.y / referenceResolution_.y);
    float m = Mathf::Clamp01(match_);
    return std::exp2(lw + (lh - lw) * m);
}

Vector2 Canvas::size() const {
    return RootLayout().rect.size();
}

RectLayout Canvas::RootLayout() const {
    RectLayout l;
    if (renderMode_ == RenderMode::ScreenSpace) {
        float s = scaleFactor();
        Vector2 screen = Input::screenSize();
        // The rectangle is in canvas units and the map scales it back to pixels: with a factor of
        // 1.25, a 2400x1080 screen becomes 1920x864 units.
        l.toSurface = Affine2::Scale(s);
        l.rect = {0, 0, screen.x / s, screen.y / s};
        return l;
    }
    const RectTransform* r = GetComponent<RectTransform>();
    Vector2 size = r ? r->sizeDelta() : Vector2{};
    Vector2 pivot = r ? r->pivot() : Vector2{0.5f, 0.5f};
    // Puts the pivot at the local origin: a 200x50 canvas with a centred pivot starts at (-100,
    // -25). The map stays the identity, because the object's Transform is applied later, by
    // SurfaceToWorld or the draw list's matrix.
    l.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return l;
}

Vector3 Canvas::SurfaceToWorld(Vector2 s) const {
    if (renderMode_ == RenderMode::ScreenSpace) return {s.x, s.y, 0};
    return transform().TransformPoint({s.x, s.y, 0});
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    EventSystem::Of(scene()).RegisterCanvas(*this);
}

void Canvas::OnDisable() {
    // The lookup can give null, and then there is nothing to unregister from.
    if (EventSystem* es = scene().FindService<EventSystem>()) es->UnregisterCanvas(*this);
}

namespace {

// What a component is to the walk. The UI's own classes are told apart by their exact type; any other
// type is cast once and remembered, so a walk never runs a chain of dynamic casts per component.
enum class UiRole : uint8_t { Other, Rect, Group, Mask, Canvas, Image, Text, Graphic };

// Image and Text are cast to before Graphic because they are Graphics too; the other order would
// report a class derived from Image as a plain Graphic, which is not drawn.
UiRole RoleOf(const Component& c) {
    const std::type_info* type = &typeid(c);
    if (type == &typeid(Transform)) return UiRole::Other;
    if (type == &typeid(RectTransform)) return UiRole::Rect;
    if (type == &typeid(Image)) return UiRole::Image;
    if (type == &typeid(Text)) return UiRole::Text;
    if (type == &typeid(Canvas)) return UiRole::Canvas;
    if (type == &typeid(CanvasGroup)) return UiRole::Group;
    if (type == &typeid(RectMask)) return UiRole::Mask;
    // Each thread has its own list, so no lock is needed. The type_info objects live until the
    // program ends, so the kept pointers stay valid.
    static thread_local std::vector<std::pair<const std::type_info*, UiRole>> known;
    for (const auto& [t, role] : known)
        if (t == type) return role;
    UiRole role = dynamic_cast<const Image*>(&c)           ? UiRole::Image
                  : dynamic_cast<const Text*>(&c)          ? UiRole::Text
                  : dynamic_cast<const Graphic*>(&c)       ? UiRole::Graphic
                  : dynamic_cast<const Canvas*>(&c)        ? UiRole::Canvas
                  : dynamic_cast<const CanvasGroup*>(&c)   ? UiRole::Group
                  : dynamic_cast<const RectMask*>(&c)      ? UiRole::Mask
                  : dynamic_cast<const RectTransform*>(&c) ? UiRole::Rect
                                                           : UiRole::Other;
    known.emplace_back(type, role);
    return role;
}

// The parts of one object the walk needs, from one pass over its components.
struct NodeParts {
    const RectTransform* rect = nullptr;
    const Graphic* target = nullptr; // the first graphic that is on and takes hits, leaving or not
    bool canvas = false, mask = false, blocks = true;
    float alpha = 1;
};

NodeParts PartsOf(const GameObject& go) {
    NodeParts p;
    for (const auto& owned : go.components()) {
        const Component& c = *owned;
        const UiRole role = RoleOf(c);
        if (!p.target && (role == UiRole::Image || role == UiRole::Text || role == UiRole::Graphic)) {
            const auto& g = static_cast<const Graphic&>(c);
            if (g.isActiveAndEnabled() && g.raycastTarget()) p.target = &g;
        }
        // Comes after the choice of target on purpose of order: a component being destroyed can
        // still be the target, but it no longer adds a rectangle, canvas, mask or group.
        if (c.IsDestroying()) continue;
        switch (role) {
        case UiRole::Rect:
            if (!p.rect) p.rect = static_cast<const RectTransform*>(&c);
            break;
        case UiRole::Canvas:
            p.canvas = true;
            break;
        case UiRole::Mask:
            p.mask = true;
            break;
        case UiRole::Group:
            // Several groups on one object combine: alphas of 0.5 and 0.5 give 0.25, and one group
            // that lets hits through is enough to clear blocks. Checking enabled() suffices, as
            // inactive objects are not walked.
            if (const auto& g = static_cast<const CanvasGroup&>(c); g.enabled()) {
                p.alpha *= g.alpha();
                p.blocks = p.blocks && g.blocksRaycasts();
            }
            break;
        default:
            break;
        }
    }
    return p;
}

// Visits an object, then its children in order, which yields parents before children and earlier
// siblings before later ones. The visit type is a template parameter because Canvas::Visit is
// private and cannot be named here.
template <class F> struct Walker {
    F& visit;
    template <class V>
    void Go(const GameObject& go, const NodeParts& parts, const RectLayout& layout, float alpha, bool blocks,
            bool clipped, Rect clip) const {
        alpha *= parts.alpha;
        blocks = blocks && parts.blocks;
        // The object's own groups are already folded in at this point, but its mask is applied
        // only afterwards: a mask clips what is below it, not its own graphic.
        visit(V{&go, &layout, alpha, blocks, clipped, clip, parts.target});
        if (parts.mask) {
            Rect bounds = SurfaceBounds(layout);
            // Without a mask above, clip is only a placeholder, so intersecting with it would
            // wrongly cut everything away.
            clip = clipped ? Intersect(clip, bounds) : bounds;
            clipped = true;
        }
        for (Transform* child : go.transform().children()) {
            const GameObject& c = child->gameObject();
            if (!c.activeSelf() || c.IsDestroying()) continue;
            const NodeParts childParts = PartsOf(c);
            // Either case skips the whole subtree. A nested canvas is the root of its own walk,
            // and an object without a RectTransform has no layout to hand to its children.
            if (childParts.canvas || !childParts.rect) continue;
            const RectLayout cl = childParts.rect->LayoutIn(layout);
            Go<V>(c, childParts, cl, alpha, blocks, clipped, clip);
        }
    }
};

} // namespace

// The root is checked against its whole chain of parents once; below it, activeSelf on each child
// is then enough.
template <class F> void Canvas::Walk(F&& visit) const {
    if (!gameObject().activeInHierarchy()) return;
    const RectLayout root = RootLayout();
    NodeParts parts = PartsOf(gameObject());
    Walker<std::remove_reference_t<F>>{visit}.template Go<Visit>(gameObject(), parts, root, 1.0f, true, false,
                                                                 Rect{});
}

std::vector<DrawItem> Canvas::BuildDrawList() const {
    std::vector<DrawItem> out;
    BuildDrawList(out);
    return out;
}

// Overwrites the items already in `out` and counts the finished ones. Since an item may hold the
// data of another graphic from an earlier call, both branches must set or clear every field that
// depends on the kind.
void Canvas::BuildDrawList(std::vector<DrawItem>& out) const {
    size_t count = 0;
    const bool world = renderMode_ == RenderMode::WorldSpace;
    const Matrix4x4 toWorld = world ? transform().localToWorldMatrix() : Matrix4x4();
    Walk([&](const Visit& v) {
        for (const auto& c : v.object->components()) {
            const UiRole role = RoleOf(*c);
            if (role != UiRole::Image && role != UiRole::Text && role != UiRole::Graphic) continue;
            const auto* g = static_cast<const Graphic*>(c.get());
            // A graphic that is neither Image nor Text can take hits but produces no draw item.
            if (role == UiRole::Graphic || !g->isActiveAndEnabled()) continue;
            Color color = g->color();
            color.a *= v.alpha;
            if (color.a <= 0) continue;
            // The slot is claimed only by the increment at the end. An image with an empty shape
            // or a text without lines leaves count alone, and the next graphic reuses the slot.
            if (count == out.size()) out.emplace_back();
            DrawItem& item = out[count];
            item.object = Ref<GameObject>(const_cast<GameObject*>(v.object));
            item.rect = v.layout->rect;
            item.toSurface = v.layout->toSurface;
            const Rect& r = item.rect;
            // Corners go round the edge, not row by row, so that neighbours in the array share a
            // side.
            const Vector2 local[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
            for (size_t i = 0; i < 4; ++i) {
                const Vector2 s = item.toSurface.Apply(local[i]);
                item.corners[i] = world ? toWorld.MultiplyPoint3x4({s.x, s.y, 0}) : Vector3(s.x, s.y, 0);
            }
            item.color = color;
            item.clipped = v.clipped;
            item.clip = v.clip;
            if (role == UiRole::Image) {
                const auto* img = static_cast<const Image*>(g);
                item.kind = DrawItem::Kind::Image;
                item.sprite = img->sprite();
                item.material = img->material().get();
                item.texture = img->texture().get();
                item.shape = img->FilledShape(r);
                item.lines.clear();
                item.fontSize = item.lineHeight = 0;
                item.alignment = TextAnchor::UpperLeft;
                if (item.shape.empty()) continue;
            } else {
                const auto* txt = static_cast<const Text*>(g);
                item.kind = DrawItem::Kind::Text;
                item.sprite = nullptr;
                item.material = nullptr;
                item.texture = nullptr;
                item.shape.clear();
                item.lines = txt->Lines(r.width);
                if (item.lines.empty()) continue;
                item.fontSize = txt->fontSize();
                item.lineHeight = txt->LineHeight();
                item.alignment = txt->alignment();
            }
            ++count;
        }
    });
    // Drops leftovers of a longer earlier list, and a last slot that was filled but not claimed.
    out.resize(count);
}

Canvas::HitKey Canvas::CurrentHitKey() const {
    return HitKey{transform().UiVersion(), transform().DescendantsVersion(), Input::screenSize(),
                  referenceResolution_, match_};
}

// Builds the new lists in the spare vectors while still reading the old ones, then swaps them, so
// the storage of both is reused.
void Canvas::LayOutHitRects(const HitKey& key) const {
    // The walk of Walk, the canvas's own object first, then each element under it: an element whose tree
    // has not changed since the last lay-out, under an unchanged root, keeps its rectangles.
    std::vector<HitRect>& rects = hitRectsSpare_;
    std::vector<HitSegment>& segments = hitSegmentsSpare_;
    rects.clear();
    segments.clear();
    // The inverse map is worked out once here, so each later ray cast only has to apply it.
    auto keep = [&rects](const Visit& v) {
        if (v.blocksRaycasts && v.target)
            rects.push_back(
                HitRect{v.object, v.target, v.layout->toSurface.Inverse(), v.layout->rect, v.clipped, v.clip});
    };
    const RectLayout root = RootLayout();
    const NodeParts parts = PartsOf(gameObject());
    keep(Visit{&gameObject(), &root, parts.alpha, parts.blocks, false, Rect{}, parts.target});
    const Rect clip = parts.mask ? SurfaceBounds(root) : Rect{};
    // In screen space the root rectangle, and with it the clip of a root mask, follows from the
    // screen size, reference resolution and match. The root's alpha does not affect hits, so with
    // these and the two flags equal, old segments remain usable.
    const bool reuse = key.screen == hitKey_.screen && key.referenceResolution == hitKey_.referenceResolution &&
                       key.match == hitKey_.match && parts.blocks == hitRootBlocks_ && parts.mask == hitRootMask_;
    const Walker<decltype(keep)> walker{keep};
    size_t next = 0; // where the next element's old segment most likely is
    for (Transform* child : transform().children()) {
        const GameObject& c = child->gameObject();
        if (!c.activeSelf() || c.IsDestroying()) continue;
        const NodeParts childParts = PartsOf(c);
        if (childParts.canvas || !childParts.rect) continue;
        HitSegment segment{child->Id(), child->UiVersion(), child->Version(), child->DescendantsVersion(),
                           rects.size(), 0};
        const HitSegment* old = nullptr;
        // Searches the old segments in a ring from `next`. With an unchanged order each element is
        // found on the first try; a new element costs one full pass and leaves `next` where it
        // was. The loop bound also keeps the modulo from running on an empty list.
        for (size_t i = 0; reuse && !old && i < hitSegments_.size(); ++i) {
            const HitSegment& s = hitSegments_[(next + i) % hitSegments_.size()];
            if (s.element == segment.element) {
                // A found element with any changed version leaves `old` null and is laid out
                // again, but `next` still moves past it.
                if (s.uiVersion == segment.uiVersion && s.pose == segment.pose && s.moves == segment.moves) old = &s;
                next = (next + i + 1) % hitSegments_.size();
                break;
            }
        }
        if (old) {
            // The old offsets index hitRects_, which stays untouched until the swap; the new
            // segment records where the copy lands in rects.
            rects.insert(rects.end(), hitRects_.begin() + ptrdiff_t(old->begin),
                         hitRects_.begin() + ptrdiff_t(old->end));
        } else {
            const RectLayout cl = childParts.rect->LayoutIn(root);
            // Starts with the root's own groups and mask already applied, as a walk from the root
            // would have them here.
            walker.Go<Visit>(c, childParts, cl, parts.alpha, parts.blocks, parts.mask, clip);
        }
        segment.end = rects.size();
        segments.push_back(segment);
    }
    hitRects_.swap(rects);
    hitSegments_.swap(segments);
    // Stored last, because the reuse test above compares against the previous values.
    hitKey_ = key;
    hitRootBlocks_ = parts.blocks;
    hitRootMask_ = parts.mask;
}

std::vector<UiHit> Canvas::Raycast(Vector2 screenPoint) const {
    // Hits on a world-space canvas also depend on the projection to the screen, which the key does
    // not cover, so nothing is kept for it.
    if (renderMode_ == RenderMode::WorldSpace) return RaycastByWalking(screenPoint);
    std::vector<UiHit> hits;
    // Checked on every call, since being active is not part of the key.
    if (!gameObject().activeInHierarchy()) return hits;
    if (const HitKey key = CurrentHitKey(); !(key == hitKey_)) LayOutHitRects(key);
    for (const HitRect& h : hitRects_) {
        if (h.clipped && !h.clip.Contains(screenPoint)) continue;
        if (h.rect.Contains(h.toLocal.Apply(screenPoint)))
            hits.push_back(UiHit{Ref<GameObject>(const_cast<GameObject*>(h.object)),
                                 Ref<Graphic>(const_cast<Graphic*>(h.graphic))});
    }
    // The rectangles are in drawing order, so the reverse puts the topmost first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

std::vector<UiHit> Canvas::RaycastByWalking(Vector2 screenPoint) const {
    std::vector<UiHit> hits;
    const bool world = renderMode_ == RenderMode::WorldSpace;
    if (world && !worldToScreen_) return hits;
    Walk([&](const Visit& v) {
        if (!v.blocksRaycasts) return;
        if (!world && v.clipped && !v.clip.Contains(screenPoint)) return;
        const Graphic* target = v.target;
        if (!target) return;
        const Rect& r = v.layout->rect;
        bool inside = false;
        if (!world) {
            inside = r.Contains(v.layout->toSurface.Inverse().Apply(screenPoint));
        } else {
            const Vector2 local[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
            Vector2 quad[4];
            for (int i = 0; i < 4; ++i) {
                auto s = worldToScreen_(SurfaceToWorld(v.layout->toSurface.Apply(local[i])));
                // One corner that cannot be projected rules the graphic out, as its outline on the
                // screen is then incomplete.
                if (!s) return;
                quad[i] = *s;
            }
            // Perspective can turn the rectangle into an uneven quad, so the test runs on the
            // screen instead of in local space.
            inside = InsideConvexQuad(quad, screenPoint);
        }
        if (inside)
            hits.push_back(UiHit{Ref<GameObject>(const_cast<GameObject*>(v.object)),
                                 Ref<Graphic>(const_cast<Graphic*>(target))});
    });
    std::reverse(hits.begin(), hits.end());
    return hits;
}

} // namespace engine
