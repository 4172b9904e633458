/*
 * Turns a scene's UI canvases into polygons and text lines in a UiBatch. Prepare picks and orders
 * the canvases and keeps the camera, the view-projection and the frame size; DrawPrepared then
 * asks each kept canvas for its draw items and hands them to DrawItem. A Map carries points from
 * canvas coordinates to screen pixels, so both kinds of canvas share one drawing path. Prepare
 * must run before each DrawPrepared, which empties the lists when it is done. While a Hud lives,
 * the toolkit's text measuring goes through the batch's font.
 */
#include "app/window/Hud.h"

#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace holdout::window {
namespace {

using engine::Vector2;
using engine::Vector3;

// Picks the shape number and its parameters from the sprite. A missing sprite keeps the default
// style with only the aspect set, and a rect without height gets aspect 1 instead of a division by
// zero.
ShapeStyle StyleOf(const engine::Sprite* sprite, const engine::Rect& rect) {
    ShapeStyle s;
    s.aspect = rect.height > 0 ? rect.width / rect.height : 1;
    if (!sprite) return s;
    switch (sprite->shape) {
    case engine::SpriteShape::Rect:
        // A plain rectangle has two numbers: 1 with an outline, 0 without.
        s.kind = sprite->outline > 0 ? 1 : 0;
        break;
    case engine::SpriteShape::RoundedRect:
        s.kind = 2;
        break;
    case engine::SpriteShape::Circle:
        s.kind = 3;
        break;
    case engine::SpriteShape::Ring:
        s.kind = 4;
        break;
    case engine::SpriteShape::Diamond:
        s.kind = 5;
        break;
    case engine::SpriteShape::Triangle:
        s.kind = 6;
        break;
    case engine::SpriteShape::Hexagon:
        s.kind = 7;
        break;
    case engine::SpriteShape::Star:
        s.kind = 8;
        break;
    }
    // For a ring, cornerRadius is reused as the shape parameter, and zero or less selects 0.25.
    // Other shapes pass it on unchanged, zero included.
    s.param = sprite->shape == engine::SpriteShape::Ring
                  ? (sprite->cornerRadius > 0 ? sprite->cornerRadius : 0.25f)
                  : sprite->cornerRadius;
    s.outline = sprite->outline;
    s.outlineColor = sprite->outlineColor;
    return s;
}

// What a UI material asks of the shader, over the element's own shape; its "_Color" tints the element.
void ApplyMaterial(const engine::Material* m, ShapeStyle& s, engine::Color& color) {
    if (!m) return;
    if (m->HasProperty("_Color")) color = color * m->GetColor("_Color");
    // A property the material lacks takes the fallback. The clamps below apply to both, so a
    // _Width of 0 on UI/Heartbeat still reaches the shader as 0.005. A shader name matched by no
    // branch leaves the effect alone, though the tint above has already been applied.
    auto param = [&](std::string_view name, float fallback) {
        return m->HasProperty(name) ? m->GetFloat(name) : fallback;
    };
    const std::string& shader = m->shader();
    if (shader == "UI/Heartbeat") {
        s.effect = 1;
        s.effectParams[0] = param("_Speed", 1);
        s.effectParams[1] = std::clamp(param("_Range", 0.8f), 0.0f, 1.0f);
        s.effectParams[2] = std::clamp(param("_Width", 0.06f), 0.005f, 1.0f);
    } else if (shader == "UI/DamageFrame") {
        s.effect = 2;
        s.effectParams[0] = std::clamp(param("_Width", 0.25f), 0.0f, 0.5f);
        s.effectParams[1] = std::clamp(param("_Softness", 0.5f), 0.01f, 1.0f);
    } else if (shader == "UI/Blur") {
        s.effect = 3;
        s.effectParams[0] = std::clamp(param("_Radius", 8), 0.0f, 64.0f);
    }
}

} // namespace

// The origin is transformed with w = 1 and the axes with w = 0, so translation enters only once.
// Origin plus s.x times axisX plus s.y times axisY then equals the full transform of that point on
// the canvas plane.
Hud::Map Hud::Map::World(const engine::Matrix4x4& viewProj, Vector3 origin, Vector3 axisX, Vector3 axisY,
                         float width, float height) {
    Map m;
    m.world = true;
    m.origin = viewProj * engine::Vector4{origin.x, origin.y, origin.z, 1};
    m.axisX = viewProj * engine::Vector4{axisX.x, axisX.y, axisX.z, 0};
    m.axisY = viewProj * engine::Vector4{axisY.x, axisY.y, axisY.z, 0};
    m.width = width;
    m.height = height;
    return m;
}

std::optional<Vector2> Hud::Map::operator()(Vector2 s) const {
    if (!world) return s;
    const float w = origin.w + axisX.w * s.x + axisY.w * s.y;
    // A point at or behind the camera plane has no usable projection: dividing by a w near zero or
    // below would blow it up or mirror it. Callers must handle the empty result.
    if (w <= 1e-4f) return std::nullopt;
    const float x = origin.x + axisX.x * s.x + axisY.x * s.y;
    const float y = origin.y + axisX.y * s.x + axisY.y * s.y;
    // From -1..1 to pixels, with y growing upwards: x / w = 0.5 on a width of 800 gives 0.75 * 800
    // = 600.
    return Vector2((x / w * 0.5f + 0.5f) * width, (y / w * 0.5f + 0.5f) * height);
}

Hud::Hud(UiBatch& batch) : batch_(batch) {
    // The measuring function keeps this pointer, so the batch's font must outlive the Hud.
    FontAtlas* font = &batch.font();
    // Wrapping and preferred sizes follow the real glyphs.
    engine::TextMetrics::SetMeasure([font](std::string_view utf8, float fontSize) {
        // Glyphs are measured at a whole pixel size and the width is scaled back: 12.4 is measured
        // at 12, then multiplied by 12.4 / 12. The minimum of 1 keeps the divisor from being zero.
        int px = std::max(1, static_cast<int>(std::lround(fontSize)));
        return font->Measure(utf8, px) * fontSize / static_cast<float>(px);
    });
}

Hud::~Hud() {
    // Takes back the function set by the constructor, which would otherwise go on using the font
    // pointer after this object is gone.
    engine::TextMetrics::ResetMeasure();
}

void Hud::DrawItem(const engine::DrawItem& item, const Map& toScreen, float pixelsPerUnit, bool screenSpace) {
    // ClipRect takes two opposite corners, not a corner and a size. World-space items keep the
    // default ClipRect even when they are marked as clipped.
    ClipRect clip;
    if (screenSpace && item.clipped)
        clip = {item.clip.x, item.clip.y, item.clip.x + item.clip.width, item.clip.y + item.clip.height};
    const engine::Rect& rect = item.rect;
    // Position within the rect as 0 to 1 on each axis; an axis of zero size gives 0.
    auto local01 = [&](Vector2 p) {
        return Vector2(rect.width != 0 ? (p.x - rect.x) / rect.width : 0,
                       rect.height != 0 ? (p.y - rect.y) / rect.height : 0);
    };
    auto screenOf = [&](Vector2 local) { return toScreen(item.toSurface.Apply(local)); };

    if (item.kind == engine::DrawItem::Kind::Image) {
        const Vector2 corners[4] = {
            rect.min(), {rect.x + rect.width, rect.y}, rect.max(), {rect.x, rect.y + rect.height}};
        // An item's own outline replaces the rect's four corners, but its local coordinates are
        // still taken relative to the rect.
        const Vector2* shape = item.shape.empty() ? corners : item.shape.data();
        const size_t count = item.shape.empty() ? 4 : item.shape.size();
        std::vector<Vector2>& screen = screenScratch_;
        std::vector<Vector2>& local = localScratch_;
        screen.clear();
        local.clear();
        for (size_t k = 0; k < count; ++k) {
            std::optional<Vector2> s = screenOf(shape[k]);
            // One corner that cannot be projected drops the whole image, its glyph included,
            // because a polygon missing a point would have another shape.
            if (!s) return;
            screen.push_back(*s);
            local.push_back(local01(shape[k]));
        }
        engine::Color color = item.color;
        if (item.sprite) color = color * item.sprite->color;
        ShapeStyle style = StyleOf(item.sprite, rect);
        ApplyMaterial(item.material, style, color);
        // A texture takes over the effect slot, so it replaces an effect chosen by the material,
        // while the material's tint stays in the colour.
        if (item.texture) {
            style.effect = 4;
            style.texture = item.texture;
        }
        // The outline fades with the item: an outline alpha of 0.8 on an item at 0.5 gives 0.4.
        // The alpha of the sprite's or material's tint does not enter here.
        style.outlineColor = style.outlineColor.WithAlpha(style.outlineColor.a * item.color.a);
        batch_.Polygon(screen, local, color, style, clip);
        if (item.sprite && !item.sprite->glyph.empty()) {
            const float size = rect.height * item.sprite->glyphScale;
            // The glyph is rasterised at the size it covers on screen, but at 6 pixels or more.
            // unitsPerPixel brings it back to canvas size: 0.2 units at 20 pixels per unit would
            // be 4 pixels, so 6 are used and each counts for 0.2 / 6 units.
            const int px = std::max(6, static_cast<int>(std::lround(size * pixelsPerUnit)));
            const float unitsPerPixel = size / static_cast<float>(px);
            const float cell = batch_.font().LineHeight(px) * unitsPerPixel;
            const float width = batch_.font().Measure(item.sprite->glyph, px) * unitsPerPixel;
            Vector2 origin(rect.center().x - width * 0.5f, rect.center().y - cell * 0.5f);
            engine::Color gc = item.sprite->glyphColor.WithAlpha(item.sprite->glyphColor.a * item.color.a);
            batch_.TextLine(
                item.sprite->glyph, px, gc,
                [&](Vector2 p) { return screenOf(origin + p * unitsPerPixel).value_or(Vector2{}); }, clip);
        }
        return;
    }

    // Every item that is not an image is treated as text from here on.
    if (item.lines.empty() || item.fontSize <= 0) return;
    const int px = std::max(6, static_cast<int>(std::lround(item.fontSize * pixelsPerUnit)));
    const float unitsPerPixel = item.fontSize / static_cast<float>(px);
    const float cell = batch_.font().LineHeight(px) * unitsPerPixel;
    const float lineHeight = item.lineHeight > 0 ? item.lineHeight : cell;
    const float total = lineHeight * static_cast<float>(item.lines.size());
    const int a = static_cast<int>(item.alignment);
    // The alignment values must run in rows of three, top row first and left to right: 5 gives row
    // 1, column 2, which is middle right.
    const int row = a / 3, column = a % 3;
    // Upper edge of the first line, with y growing upwards. Three lines of 10 centred on 50 start
    // at 65 and end at 35.
    float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.center().y + total * 0.5f : rect.y + total;
    for (const std::string& line : item.lines) {
        const float width = batch_.font().Measure(line, px) * unitsPerPixel;
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.center().x - width * 0.5f
                                : rect.x + rect.width - width;
        // Centres the font's cell in the line: with top 100, line height 20 and cell 16 the origin
        // is at 82, leaving 2 units on either side.
        Vector2 origin(x, top - lineHeight * 0.5f - cell * 0.5f);
        if (screenSpace) {
            // Whole pixels keep small text crisp.
            std::optional<Vector2> o = screenOf(origin);
            if (o) {
                Vector2 snapped(std::round(o->x), std::round(o->y));
                // Only the line's origin is rounded, and the same shift moves all its points, so
                // the spacing between glyphs is unchanged.
                Vector2 shift = snapped - *o;
                batch_.TextLine(
                    line, px, item.color,
                    [&](Vector2 p) {
                        return screenOf(origin + p * unitsPerPixel).value_or(Vector2{}) + shift;
                    },
                    clip);
            }
        } else {
            batch_.TextLine(
                line, px, item.color,
                [&](Vector2 p) { return screenOf(origin + p * unitsPerPixel).value_or(Vector2{}); }, clip);
        }
        top -= lineHeight;
    }
}

void Hud::Prepare(engine::Scene* scene, const CameraView& camera, int width, int height) {
    // Emptied before the early returns, so that without a scene or an event system DrawPrepared
    // draws nothing.
    world_.clear();
    screen_.clear();
    camera_ = camera;
    width_ = width;
    height_ = height;
    if (!scene) return;
    engine::EventSystem* events = scene->FindService<engine::EventSystem>();
    if (!events) return;
    std::vector<engine::Canvas*>& canvases = canvases_;
    events->LiveCanvases(canvases); // in registration order: later ones go on top of equals

    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    viewProj_ = ViewProjection(camera, aspect);
    const engine::Matrix4x4& viewProj = viewProj_;

    // World-space canvases first, farthest first; those out of view are not laid out at all.
    const Vector3 forward = camera.rotation * Vector3::Forward();
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * engine::kDeg2Rad);
    std::vector<WorldCanvas>& world = world_;
    for (size_t index = 0; index < canvases.size(); ++index) {
        engine::Canvas* c = canvases[index];
        if (c->renderMode() != engine::RenderMode::WorldSpace) continue;
        // Reading the position brings the canvas's transform up to date for DrawPrepared.
        const Vector3 at = c->transform().position();
        const Vector3 offset = at - camera.position;
        // Depth along the view direction, not the straight distance; the clip planes and the
        // extent estimate below need this one.
        const float depth = Vector3::Dot(offset, forward);
        if (depth <= camera.nearClip || depth > camera.farClip) continue;
        // Out of view by more than the canvas's own extent (in world units): not laid out at all.
        const engine::Vector4 clip = viewProj * engine::Vector4{at.x, at.y, at.z, 1};
        if (clip.w <= 0) continue;
        const float ndcX = clip.x / clip.w, ndcY = clip.y / clip.w;
        if (std::abs(ndcX) > 1 || std::abs(ndcY) > 1) {
            const Vector3 scale = c->transform().lossyScale();
            const Vector2 size = c->size();
            const float extent = std::max(std::abs(size.x * scale.x), std::abs(size.y * scale.y));
            // The view's half height at this depth is depth * tanHalf, so this is the extent in
            // -1..1 units. Extent 2 at depth 10 with tanHalf 0.5 gives 0.4: at aspect 2 the limits
            // are 1.2 across and 1.4 up.
            const float reachY = extent / (depth * tanHalf);
            if (std::abs(ndcX) > 1 + reachY / aspect || std::abs(ndcY) > 1 + reachY) continue;
        }
        world.push_back({offset.SqrMagnitude(), c->sortingOrder(), index, c});
    }
    // Farthest first; at one distance by sorting order, then as registered.
    std::sort(world.begin(), world.end(), [](const WorldCanvas& a, const WorldCanvas& b) {
        if (a.distance != b.distance) return a.distance > b.distance;
        if (a.order != b.order) return a.order < b.order;
        // The index settles the remaining ties, which std::sort would otherwise leave in any
        // order.
        return a.index < b.index;
    });

    for (engine::Canvas* c : canvases)
        if (c->renderMode() == engine::RenderMode::ScreenSpace) screen_.push_back(c);
    // The sort has to be stable to keep canvases of equal order as registered.
    std::stable_sort(screen_.begin(), screen_.end(), [](engine::Canvas* a, engine::Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    });
}

void Hud::DrawPrepared() {
    const CameraView& camera = camera_;
    const float width = static_cast<float>(width_), height = static_cast<float>(height_);
    for (const WorldCanvas& w : world_) {
        engine::Canvas* canvas = w.canvas;
        const Vector3 scale = canvas->transform().lossyScale();
        // A canvas that faces the camera takes the camera's rotation in place of its own but keeps
        // its scale and position.
        const engine::Quaternion facing =
            canvas->faceCamera() ? camera.rotation : canvas->transform().rotation();
        const Map map = Map::World(viewProj_, canvas->transform().position(), facing * Vector3(scale.x, 0, 0),
                                   facing * Vector3(0, scale.y, 0), width, height);
        std::optional<Vector2> a = map({0, 0}), b = map({1, 0});
        if (!a || !b) continue;
        // One scale for the whole canvas, measured along its x axis at the origin: (400, 300) to
        // (403, 304) is 5 pixels per unit. It sets only the text's raster size; perspective still
        // comes from the map.
        const float pixelsPerUnit = (*b - *a).Magnitude();
        if (pixelsPerUnit <= 0.01f) continue;
        canvas->BuildDrawList(items_);
        for (const engine::DrawItem& item : items_)
            DrawItem(item, map, pixelsPerUnit, false);
    }
    const Map identity;
    for (engine::Canvas* canvas : screen_) {
        const float pixelsPerUnit = canvas->scaleFactor();
        canvas->BuildDrawList(items_);
        for (const engine::DrawItem& item : items_) {
            // The root of the determinant is the transform's mean scale: 2 by 8 gives 4. A
            // collapsed transform gives 0 and falls back to the canvas's scale factor.
            const float det = std::sqrt(std::abs(item.toSurface.Determinant()));
            DrawItem(item, identity, det > 0 ? det : pixelsPerUnit, true);
        }
    }
    // The lists hold plain canvas pointers, so they are not kept beyond this call; until then the
    // canvases found by Prepare must stay alive.
    world_.clear();
    screen_.clear();
}

} // namespace holdout::window
