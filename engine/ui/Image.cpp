/*
 * Works out which part of an image's rectangle is visible as a polygon. Straight fills are
 * shortened boxes; radial fills go through Sector, which walks the rectangle's border from a start
 * ray to an end ray and uses RayToEdge for both ends. Angles are in degrees, counter-clockwise
 * from the positive x axis.
 */
#include "engine/ui/Image.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Where a ray from `c` (inside or on the edge of `r`) at `degrees` leaves the rectangle.
Vector2 RayToEdge(Vector2 c, float degrees, const Rect& r) {
    float rad = degrees * kDeg2Rad;
    Vector2 dir{std::cos(rad), std::sin(rad)};
    float t = kInfinity;
    // The nearest side ahead of the ray wins. Directions within 1e-6 of zero are skipped, since a
    // float cosine of 90 degrees is not exactly 0 and would divide by almost nothing. From the
    // centre of a 100 by 50 box at 45 degrees, the top is hit first, at (75, 50).
    if (dir.x > 1e-6f) t = std::min(t, (r.x + r.width - c.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, (r.x - c.x) / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (r.y + r.height - c.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, (r.y - c.y) / dir.y);
    if (!std::isfinite(t) || t < 0) t = 0;
    return c + dir * t;
}

// The sector from `start` degrees turning `sweep` degrees (negative = clockwise), clipped to the rectangle.
std::vector<Vector2> Sector(Vector2 c, float start, float sweep, const Rect& r) {
    std::vector<Vector2> out;
    if (std::fabs(sweep) < 1e-4f) return out;
    const float dirSign = sweep < 0 ? -1.0f : 1.0f;
    const float total = std::fabs(sweep);
    // Corners strictly inside the sweep, in sweep order.
    std::vector<std::pair<float, Vector2>> corners;
    const Vector2 cs[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    for (Vector2 k : cs) {
        Vector2 d = k - c;
        if (d.SqrMagnitude() < 1e-8f) continue;
        float ang = std::atan2(d.y, d.x) * kRad2Deg;
        // Degrees travelled from the start in the direction of the sweep. Corners lying on either
        // end ray are left out below, because RayToEdge already supplies those points.
        float rel = Mathf::Repeat((ang - start) * dirSign, 360.0f);
        if (rel > 1e-3f && rel < total - 1e-3f) corners.emplace_back(rel, k);
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.push_back(c);
    out.push_back(RayToEdge(c, start, r));
    for (const auto& [rel, k] : corners)
        out.push_back(k);
    out.push_back(RayToEdge(c, start + sweep, r));
    // Keep the polygon counter-clockwise.
    if (sweep < 0) std::reverse(out.begin() + 1, out.end());
    return out;
}

} // namespace

void Image::SetFillAmount(float amount) {
    fillAmount_ = Mathf::Clamp01(amount);
}

std::vector<Vector2> Image::FilledShape(const Rect& r) const {
    auto box = [](float x0, float y0, float x1, float y1) {
        return std::vector<Vector2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    if (type_ == ImageType::Simple) return box(r.x, r.y, r.x + r.width, r.y + r.height);
    const float f = fillAmount_;
    if (f <= 0) return {};
    switch (fillMethod_) {
    case FillMethod::Horizontal:
        if (fillOrigin_ == 1) return box(r.x + r.width * (1 - f), r.y, r.x + r.width, r.y + r.height);
        return box(r.x, r.y, r.x + r.width * f, r.y + r.height);
    case FillMethod::Vertical:
        if (fillOrigin_ == 1) return box(r.x, r.y + r.height * (1 - f), r.x + r.width, r.y + r.height);
        return box(r.x, r.y, r.x + r.width, r.y + r.height * f);
    case FillMethod::Radial180: {
        static const float kClockwiseStart[4] = {180, 90, 0, 270};
        static const float kCounterStart[4] = {0, -90, 180, 90};
        const int o = std::clamp(fillOrigin_, 0, 3);
        const Vector2 centres[4] = {{r.center().x, r.y},
                                    {r.x, r.center().y},
                                    {r.center().x, r.y + r.height},
                                    {r.x + r.width, r.center().y}};
        // For a 100 by 50 box at the origin, half filled from origin 0, the sweep runs from 180 to
        // 90 degrees about (50, 0). It gives (50, 0), (50, 50), (0, 50), (0, 0): the left half.
        if (fillClockwise_) return Sector(centres[o], kClockwiseStart[o], -180 * f, r);
        return Sector(centres[o], kCounterStart[o], 180 * f, r);
    }
    case FillMethod::Radial360: {
        static const float kStart[4] = {270, 0, 90, 180};
        const float start = kStart[std::clamp(fillOrigin_, 0, 3)];
        if (f >= 1) return box(r.x, r.y, r.x + r.width, r.y + r.height);
        // Above half the polygon is no longer convex, but it starts at the centre, from which all
        // of it can be seen.
        return Sector(r.center(), start, fillClockwise_ ? -360 * f : 360 * f, r);
    }
    }
    return {};
}

} // namespace engine
