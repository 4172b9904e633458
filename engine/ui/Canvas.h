#pragma once
// A canvas: the root of a tree of UI elements, which it lays out, lists for drawing and ray casts.
//
// Screen space. The canvas covers the screen. Its size in canvas units is the screen size divided by a
// scale factor taken from the reference resolution: the geometric blend of width and height ratios,
// weighted by `matchWidthOrHeight` (0 follows the width, 1 the height). Matching the height, a 1920x1080
// layout keeps its height on every landscape phone from 16:9 to 21:9 and gains width, which anchors to
// the screen's edges take up.
// World space. The canvas object's Transform places it in the world; its RectTransform's size and pivot
// give its rectangle in local units (scale the Transform to turn units into metres). `faceCamera` asks
// the renderer to turn it toward the camera (labels and health bars over creatures and buildings).
//
// Order. Screen-space canvases draw by `sortingOrder` (higher on top, later enabled on top among equals),
// over world-space ones. Inside a canvas, elements draw depth first in hierarchy order: children over
// their parent, later siblings over earlier ones. Ray casts find the topmost first.
#include "engine/core/Component.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <optional>
#include <vector>

namespace engine {

class Graphic;

enum class RenderMode { ScreenSpace, WorldSpace };

struct UiHit {
    Ref<GameObject> object;
    Ref<Graphic> graphic;
};

class Canvas : public Component {
public:
    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 r) { referenceResolution_ = r; }
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { match_ = m; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool faceCamera() const { return faceCamera_; }
    void SetFaceCamera(bool on) { faceCamera_ = on; }

    // Screen pixels per canvas unit (screen space; 1 in world space).
    float scaleFactor() const;
    // The canvas rectangle's size in canvas units.
    Vector2 size() const;
    RectLayout RootLayout() const;
    // Surface point to world (screen space: the pixel itself with z 0).
    Vector3 SurfaceToWorld(Vector2 surface) const;

    std::vector<DrawItem> BuildDrawList() const;
    // The same into `out`, reusing its items' storage: the renderer keeps one list for every canvas.
    void BuildDrawList(std::vector<DrawItem>& out) const;
    // The graphics that take hits under a screen point, topmost first. A screen-space canvas keeps its hit
    // rectangles from one call to the next while nothing in its layout changed (its transform's UiVersion and
    // DescendantsVersion, the screen size, its own settings), so a touch that moves every frame does not lay
    // the whole tree out again.
    std::vector<UiHit> Raycast(Vector2 screenPoint) const;
    // The same from a fresh walk of the tree, never from kept rectangles: what Raycast always equals.
    std::vector<UiHit> RaycastByWalking(Vector2 screenPoint) const;

    // Projects world points to screen pixels for ray casts against world-space canvases; the game sets
    // it from its main camera. Without it world-space canvases take no hits.
    using WorldToScreen = std::function<std::optional<Vector2>(Vector3 world)>;
    static void SetWorldToScreen(WorldToScreen f) { worldToScreen_ = std::move(f); }
    static const WorldToScreen& worldToScreen() { return worldToScreen_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Visit;
    template <class F> void Walk(F&& visit) const;

    // A graphic that takes hits, in the walk's order: its surface-to-local map and rectangle, and the clip
    // of the masks above it.
    struct HitRect {
        const GameObject* object;
        const Graphic* graphic;
        Affine2 toLocal;
        Rect rect;
        bool clipped;
        Rect clip;
    };
    // What the kept rectangles were laid out from.
    struct HitKey {
        uint64_t uiVersion = 0;
        uint64_t moves = 0;
        Vector2 screen;
        Vector2 referenceResolution;
        float match = 0;
        bool operator==(const HitKey&) const = default;
    };
    // The rectangles of one element right under the canvas and everything below it, hitRects_[begin, end),
    // with what they were laid out from: a change below one element lays out only that element's tree
    // again (a joystick's handle that follows the finger leaves the rest of its canvas alone).
    struct HitSegment {
        ObjectId element;
        uint64_t uiVersion, pose, moves;
        size_t begin, end;
    };
    HitKey CurrentHitKey() const;
    void LayOutHitRects(const HitKey& key) const;

    RenderMode renderMode_ = RenderMode::ScreenSpace;
    Vector2 referenceResolution_{1920, 1080};
    float match_ = 1;
    int sortingOrder_ = 0;
    bool faceCamera_ = false;
    mutable std::vector<HitRect> hitRects_, hitRectsSpare_;
    mutable std::vector<HitSegment> hitSegments_, hitSegmentsSpare_;
    mutable HitKey hitKey_;
    mutable bool hitRootBlocks_ = false, hitRootMask_ = false;

    static inline WorldToScreen worldToScreen_;
};

} // namespace engine
