/*
 * Answers the geometric questions of collision for spheres, capsules, oriented boxes and height
 * fields: rays, swept spheres, contacts of a thick segment, overlaps and bounds. RayShape,
 * SweepSphere, SegmentContact and ShapesOverlap choose by the shape's type and pass the work to a
 * helper. Rays and contacts against a box are worked out in the box's own frame and turned back to
 * world space at the end. Sweeps refuse a start that already touches the shape, and outputs count
 * only when the call returns true. Nothing is kept between calls.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Margin for ShapesOverlap: a contact needs a distance strictly below its margin, so with 0 two
// shapes exactly touching would not count.
constexpr float kTouch = 1e-5f;

float Clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The axes are taken as orthonormal, so three dot products undo the rotation that DirToWorld
// applies and lengths stay as they were. A ray's t found in the box's frame therefore holds in
// world space.
Vector3 ToLocal(const WorldShape& s, Vector3 p) {
    Vector3 v = p - s.a;
    return {Vector3::Dot(v, s.axis[0]), Vector3::Dot(v, s.axis[1]), Vector3::Dot(v, s.axis[2])};
}
Vector3 DirToLocal(const WorldShape& s, Vector3 d) {
    return {Vector3::Dot(d, s.axis[0]), Vector3::Dot(d, s.axis[1]), Vector3::Dot(d, s.axis[2])};
}
Vector3 DirToWorld(const WorldShape& s, Vector3 d) {
    return s.axis[0] * d.x + s.axis[1] * d.y + s.axis[2] * d.z;
}
Vector3 ToWorld(const WorldShape& s, Vector3 p) {
    return s.a + DirToWorld(s, p);
}

// Signed distance from a local point to a box of half extents h (negative inside).
float BoxDistance(Vector3 p, Vector3 h) {
    // Outside, the length of the positive excesses is the distance; inside, these are zero and the
    // largest excess gives the depth. With half extents 1, (3, 0, 0) gives 2 and (0.8, 0, 0) gives
    // -0.2.
    float qx = std::fabs(p.x) - h.x, qy = std::fabs(p.y) - h.y, qz = std::fabs(p.z) - h.z;
    Vector3 out{std::max(qx, 0.0f), std::max(qy, 0.0f), std::max(qz, 0.0f)};
    return out.Magnitude() + std::min(std::max(qx, std::max(qy, qz)), 0.0f);
}

// Ray against a box centred at the local origin. Fails when the ray starts inside.
bool RayLocalBox(Vector3 o, Vector3 d, Vector3 h, float maxT, float& t, Vector3& normal) {
    if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y && std::fabs(o.z) <= h.z) return false;
    // Slab test: the ray is inside the box between the latest entry and the earliest exit over the
    // three axes. From x = -5 along +x with h.x = 1, the entry is 4, the exit 6 and the normal -x.
    float tEnter = 0, tExit = maxT;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0) return false;
    t = tEnter;
    normal = Vector3::Zero();
    normal[enterAxis] = d[enterAxis] > 0 ? -1.0f : 1.0f;
    return true;
}

bool RayCapsule(Vector3 o, Vector3 d, Vector3 a, Vector3 b, float r, float maxT, float& t, Vector3& normal) {
    // Tested on the whole capsule, since the separate tests of side and caps would still let a ray
    // that starts inside one cap hit the other.
    if ((ClosestPointOnSegment(o, a, b) - o).SqrMagnitude() <= r * r) return false;
    bool hit = false;
    float best = maxT;
    Vector3 ab = b - a;
    float len = ab.Magnitude();
    if (len > 1e-6f) {
        Vector3 u = ab / len;
        Vector3 m = o - a;
        // With the part along the axis removed, the side becomes a circle of radius r in a plane,
        // and A, B and C are the quadratic's coefficients for it.
        Vector3 dp = d - u * Vector3::Dot(d, u);
        Vector3 mp = m - u * Vector3::Dot(m, u);
        float A = Vector3::Dot(dp, dp), B = Vector3::Dot(mp, dp), C = Vector3::Dot(mp, mp) - r * r;
        if (A > 1e-12f) {
            float disc = B * B - A * C;
            if (disc >= 0) {
                float tc = (-B - std::sqrt(disc)) / A;
                if (tc >= 0 && tc <= best) {
                    float s = Vector3::Dot(m + d * tc, u);
                    if (s >= 0 && s <= len) {
                        best = tc;
                        hit = true;
                        Vector3 radial = mp + dp * tc;
                        normal = radial.Normalized();
                    }
                }
            }
        }
    }
    float ts;
    Vector3 ns;
    // Passing best as the limit lets a cap win only when it is nearer than what was found already.
    // RaySphere needs d of unit length, and so does this function.
    if (RaySphere(o, d, a, r, best, ts, ns) && (!hit || ts < best)) {
        best = ts, normal = ns, hit = true;
    }
    if (RaySphere(o, d, b, r, best, ts, ns) && (!hit || ts < best)) {
        best = ts, normal = ns, hit = true;
    }
    if (hit) t = best;
    return hit;
}

// Two-sided Möller–Trumbore; returns the distance and the geometric normal (a→b→c winding).
bool RayTriangle(Vector3 o, Vector3 d, Vector3 a, Vector3 b, Vector3 c, float maxT, float& t) {
    Vector3 e1 = b - a, e2 = c - a;
    Vector3 p = Vector3::Cross(d, e2);
    // Only the size of det is tested, not its sign, so both sides of the triangle count. A value
    // near zero means a ray parallel to the plane or a triangle without area.
    float det = Vector3::Dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    Vector3 s = o - a;
    float u = Vector3::Dot(s, p) * inv;
    if (u < 0 || u > 1) return false;
    Vector3 q = Vector3::Cross(s, e1);
    float v = Vector3::Dot(d, q) * inv;
    if (v < 0 || u + v > 1) return false;
    float hit = Vector3::Dot(e2, q) * inv;
    if (hit < 0 || hit > maxT) return false;
    t = hit;
    return true;
}

Vector3 UpNormal(Vector3 a, Vector3 b, Vector3 c) {
    // RayCell's windings give a cross product that points down: p00, p10, p11 of a flat cell gives
    // -y. Flipping makes the result independent of the winding.
    Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
    return n.y < 0 ? -n : n;
}

bool RayCell(const HeightField& f, int i, int j, Vector3 o, Vector3 d, float maxT, float& t,
             Vector3& normal) {
    Vector3 p00 = f.Vertex(i, j), p10 = f.Vertex(i + 1, j), p01 = f.Vertex(i, j + 1),
            p11 = f.Vertex(i + 1, j + 1);
    bool hit = false;
    float best = maxT, th;
    Vector3 n = UpNormal(p00, p10, p11);
    // Only a ray going against the upward normal can hit, which leaves out hits from below. Both
    // triangles share the diagonal p00 to p11, the same split HeightAt uses, so rays and heights
    // agree on the surface.
    if (Vector3::Dot(d, n) < 0 && RayTriangle(o, d, p00, p10, p11, best, th))
        best = th, normal = n, hit = true;
    n = UpNormal(p00, p11, p01);
    if (Vector3::Dot(d, n) < 0 && RayTriangle(o, d, p00, p11, p01, best, th))
        best = th, normal = n, hit = true;
    if (hit) t = best;
    return hit;
}

bool RayHeightField(const HeightField& f, Vector3 o, Vector3 d, float maxT, float& t, Vector3& normal) {
    if (f.samplesX < 2 || f.samplesZ < 2) return false;
    // A little slack in height keeps a flat field's box from being infinitely thin, where rounding
    // could make the clip miss it.
    Aabb box{{f.origin.x, f.origin.y + f.minHeight - 1e-3f, f.origin.z},
             {f.origin.x + f.SizeX(), f.origin.y + f.maxHeight + 1e-3f, f.origin.z + f.SizeZ()}};
    float t0, t1;
    if (!ClipRay(box, o, d, maxT, t0, t1)) return false;
    Vector3 p = o + d * t0;
    int i = std::clamp(static_cast<int>(std::floor((p.x - f.origin.x) / f.cellSize)), 0, f.samplesX - 2);
    int j = std::clamp(static_cast<int>(std::floor((p.z - f.origin.z) / f.cellSize)), 0, f.samplesZ - 2);
    int stepI = d.x > 0 ? 1 : -1, stepJ = d.z > 0 ? 1 : -1;
    // Grid walk: tMaxX and tMaxZ are the ray distances to the next cell border on each axis,
    // tDeltaX and tDeltaZ those between borders. With the origin at 0, cells of 2 and an entry at
    // x = 5 going +x, i is 2 and the next border 6.
    float nextX = f.origin.x + (i + (stepI > 0 ? 1 : 0)) * f.cellSize;
    float nextZ = f.origin.z + (j + (stepJ > 0 ? 1 : 0)) * f.cellSize;
    float tMaxX = std::fabs(d.x) > 1e-12f ? (nextX - o.x) / d.x : kInfinity;
    float tMaxZ = std::fabs(d.z) > 1e-12f ? (nextZ - o.z) / d.z : kInfinity;
    float tDeltaX = std::fabs(d.x) > 1e-12f ? f.cellSize / std::fabs(d.x) : kInfinity;
    float tDeltaZ = std::fabs(d.z) > 1e-12f ? f.cellSize / std::fabs(d.z) : kInfinity;
    for (;;) {
        if (RayCell(f, i, j, o, d, maxT, t, normal)) return true;
        if (std::min(tMaxX, tMaxZ) > t1) return false;
        if (tMaxX < tMaxZ) {
            i += stepI;
            tMaxX += tDeltaX;
        } else {
            j += stepJ;
            tMaxZ += tDeltaZ;
        }
        if (i < 0 || j < 0 || i > f.samplesX - 2 || j > f.samplesZ - 2) return false;
    }
}

// Contact of one sphere with the height field.
bool SphereHeightField(const HeightField& f, Vector3 s, float r, float margin, Contact& out) {
    if (!f.Contains(s.x, s.z)) return false;
    Vector3 n;
    float h = f.HeightAt(s.x, s.z, &n);
    if (s.y <= h) {
        out.point = {s.x, h, s.z};
        out.normal = n;
        // At or under the surface, the vertical depth times n.y is the depth square to the slope:
        // 1 m below a 45 degree slope gives about -0.71, less the radius.
        out.distance = (s.y - h) * n.y - r;
        return out.distance < margin;
    }
    float reach = r + std::max(margin, 0.0f);
    if (s.y - h > reach && s.y - f.origin.y - f.maxHeight > reach) return false;
    int i0 =
        std::clamp(static_cast<int>(std::floor((s.x - reach - f.origin.x) / f.cellSize)), 0, f.samplesX - 2);
    int i1 =
        std::clamp(static_cast<int>(std::floor((s.x + reach - f.origin.x) / f.cellSize)), 0, f.samplesX - 2);
    int j0 =
        std::clamp(static_cast<int>(std::floor((s.z - reach - f.origin.z) / f.cellSize)), 0, f.samplesZ - 2);
    int j1 =
        std::clamp(static_cast<int>(std::floor((s.z + reach - f.origin.z) / f.cellSize)), 0, f.samplesZ - 2);
    // Well above every sample under it: nothing to find.
    float top = -kInfinity;
    for (int j = j0; j <= j1 + 1; ++j)
        for (int i = i0; i <= i1 + 1; ++i)
            top = std::max(top, f.Sample(i, j));
    if (s.y - f.origin.y - top > reach) return false;
    float best = kInfinity;
    Vector3 bestPoint;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            Vector3 p00 = f.Vertex(i, j), p10 = f.Vertex(i + 1, j), p01 = f.Vertex(i, j + 1),
                    p11 = f.Vertex(i + 1, j + 1);
            for (int k = 0; k < 2; ++k) {
                Vector3 cp = k == 0 ? ClosestPointOnTriangle(s, p00, p10, p11)
                                    : ClosestPointOnTriangle(s, p00, p11, p01);
                float dsq = (s - cp).SqrMagnitude();
                if (dsq < best) best = dsq, bestPoint = cp;
            }
        }
    if (best == kInfinity) return false;
    float dist = std::sqrt(best);
    out.point = bestPoint;
    // A centre lying almost on the surface leaves no direction to normalise, so the slope's normal
    // from HeightAt is used.
    out.normal = dist > 1e-6f ? (s - bestPoint) / dist : n;
    out.distance = dist - r;
    return out.distance < margin;
}

bool SegmentHeightField(const HeightField& f, Vector3 p, Vector3 q, float r, float margin, Contact& out) {
    float len = (q - p).Magnitude();
    // Spheres along the segment take the capsule's place, at most one radius apart (or 5 cm for
    // thin ones), and the deepest contact is kept. A length of 1 with r = 0.3 takes 4 steps, so 5
    // spheres 0.25 apart.
    float spacing = std::max(r, 0.05f);
    int steps = len > 1e-6f ? static_cast<int>(std::ceil(len / spacing)) : 0;
    bool found = false;
    for (int k = 0; k <= steps; ++k) {
        Vector3 s = steps == 0 ? p : Vector3::LerpUnclamped(p, q, static_cast<float>(k) / steps);
        Contact c;
        if (SphereHeightField(f, s, r, margin, c) && (!found || c.distance < out.distance)) {
            out = c;
            found = true;
        }
    }
    return found;
}

bool SegmentBox(const WorldShape& s, Vector3 p, Vector3 q, float r, float margin, Contact& out) {
    Vector3 lp = ToLocal(s, p), lq = ToLocal(s, q);
    Vector3 x = lp;
    if ((lq - lp).SqrMagnitude() > 1e-12f) {
        // The signed distance to a box is convex along a segment: find its minimum by golden section.
        float lo = 0, hi = 1;
        // The golden ratio lets one of the two probes be used again in each round, which then
        // costs one new distance. Forty rounds shrink the range to about 4e-9 of the segment.
        const float g = 0.6180339887f;
        float m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        float f1 = BoxDistance(Vector3::LerpUnclamped(lp, lq, m1), s.half);
        float f2 = BoxDistance(Vector3::LerpUnclamped(lp, lq, m2), s.half);
        for (int it = 0; it < 40; ++it) {
            if (f1 <= f2) {
                hi = m2, m2 = m1, f2 = f1;
                m1 = hi - g * (hi - lo);
                f1 = BoxDistance(Vector3::LerpUnclamped(lp, lq, m1), s.half);
            } else {
                lo = m1, m1 = m2, f1 = f2;
                m2 = lo + g * (hi - lo);
                f2 = BoxDistance(Vector3::LerpUnclamped(lp, lq, m2), s.half);
            }
        }
        float tBest = 0.5f * (lo + hi);
        // The ends are candidates too (the minimum may sit on one).
        float best = BoxDistance(Vector3::LerpUnclamped(lp, lq, tBest), s.half);
        if (BoxDistance(lp, s.half) <= best) tBest = 0, best = BoxDistance(lp, s.half);
        if (BoxDistance(lq, s.half) < best) tBest = 1;
        x = Vector3::LerpUnclamped(lp, lq, tBest);
    }
    const Vector3& h = s.half;
    Vector3 c{Clampf(x.x, -h.x, h.x), Clampf(x.y, -h.y, h.y), Clampf(x.z, -h.z, h.z)};
    Vector3 localNormal, localPoint;
    float dist;
    // The point lies in the box, so there is no outward difference to use: push out through the
    // nearest face. With half extents 1 and x at (0.8, 0, 0), the depth is 0.2, the normal +x and
    // the distance -0.2 - r.
    if (c == x) {
        int k = 0;
        float depth = h.x - std::fabs(x.x);
        for (int i = 1; i < 3; ++i)
            if (h[i] - std::fabs(x[i]) < depth) depth = h[i] - std::fabs(x[i]), k = i;
        localNormal = Vector3::Zero();
        localNormal[k] = x[k] >= 0 ? 1.0f : -1.0f;
        localPoint = x;
        localPoint[k] = localNormal[k] * h[k];
        dist = -depth - r;
    } else {
        Vector3 diff = x - c;
        float m = diff.Magnitude();
        localNormal = diff / m;
        localPoint = c;
        dist = m - r;
    }
    if (dist >= margin) return false;
    out.point = ToWorld(s, localPoint);
    out.normal = DirToWorld(s, localNormal);
    out.distance = dist;
    return true;
}

// Separating-axis test of two oriented boxes.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vector3::Dot(a.axis[i], b.axis[j]);
            // The small excess covers edges that are almost parallel, whose cross product is close
            // to zero: without it rounding could report a gap between overlapping boxes.
            AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    Vector3 tw = b.a - a.a;
    float t[3] = {Vector3::Dot(tw, a.axis[0]), Vector3::Dot(tw, a.axis[1]), Vector3::Dot(tw, a.axis[2])};
    const Vector3 &ea = a.half, &eb = b.half;
    // Face axes of a, then those of b, then the nine cross products of their edges: a gap along
    // one of them proves the boxes apart. Boxes that just touch still overlap.
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i], rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        float ra = ea[0] * AbsR[0][i] + ea[1] * AbsR[1][i] + ea[2] * AbsR[2][i], rb = eb[i];
        if (std::fabs(t[0] * R[0][i] + t[1] * R[1][i] + t[2] * R[2][i]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool BoxHeightField(const WorldShape& box, const HeightField& f) {
    Vector3 points[9];
    int n = 0;
    points[n++] = box.a;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2)
                points[n++] = ToWorld(box, {sx * box.half.x, sy * box.half.y, sz * box.half.z});
    for (const Vector3& p : points)
        if (f.Contains(p.x, p.z) && p.y <= f.HeightAt(p.x, p.z)) return true;
    return false;
}

bool IsRound(const WorldShape& s) {
    return s.type == ShapeType::Sphere || s.type == ShapeType::Capsule;
}

bool SweepHeightField(const HeightField& f, Vector3 o, Vector3 d, float r, float maxT, float& t,
                      Vector3& normal, Vector3& point) {
    Contact c;
    if (SphereHeightField(f, o, r, 0, c)) return false;
    Aabb box{{f.origin.x - r, f.origin.y + f.minHeight - r, f.origin.z - r},
             {f.origin.x + f.SizeX() + r, f.origin.y + f.maxHeight + r, f.origin.z + f.SizeZ() + r}};
    float t0, t1;
    if (!ClipRay(box, o, d, maxT, t0, t1)) return false;
    // Marches in steps of half the radius or half a cell, whichever is less, but at least 2 cm; a
    // long path gets longer steps, to keep to about 20000. With r = 0.5 and cells of 2 the step is
    // 0.25; over 10000 m it becomes 0.5.
    float step = std::max(0.02f, std::min(r * 0.5f, f.cellSize * 0.5f));
    if ((t1 - t0) / step > 20000) step = (t1 - t0) / 20000;
    float prev = t0;
    for (float cur = t0;; cur = std::min(cur + step, t1)) {
        if (SphereHeightField(f, o + d * cur, r, 0, c)) {
            // The touch began between prev and cur. Sixteen halvings narrow that to 1/65536 of its
            // length; lo moves only to positions without contact, hi only to touching ones.
            float lo = prev, hi = cur;
            for (int it = 0; it < 16; ++it) {
                float mid = 0.5f * (lo + hi);
                Contact m;
                if (SphereHeightField(f, o + d * mid, r, 0, m))
                    hi = mid;
                else
                    lo = mid;
            }
            // Point and normal are read at hi, where the sphere touches, while t takes lo, the
            // near end of the range.
            SphereHeightField(f, o + d * hi, r, 1e-3f, c);
            t = lo;
            normal = c.normal;
            point = c.point;
            return true;
        }
        prev = cur;
        if (cur >= t1) return false;
    }
}

} // namespace

// d must have unit length, since the quadratic leaves out its leading coefficient. From (0, 0, -5)
// along +z to a unit sphere at the origin, b is -5, cc 24, disc 1 and the hit 4.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float maxT, float& t, Vector3& normal) {
    Vector3 m = o - c;
    float b = Vector3::Dot(m, d);
    float cc = Vector3::Dot(m, m) - r * r;
    if (cc <= 0) return false; // starts inside
    if (b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    float hit = -b - std::sqrt(disc);
    if (hit > maxT) return false;
    t = std::max(hit, 0.0f);
    normal = r > 0 ? (o + d * t - c) / r : -d;
    return true;
}

bool ClipRay(const Aabb& box, Vector3 o, Vector3 d, float maxT, float& t0, float& t1) {
    t0 = 0, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < box.min[i] || o[i] > box.max[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float a = (box.min[i] - o[i]) * inv, b = (box.max[i] - o[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

bool Aabb::RayEntry(Vector3 o, Vector3 invDir, float maxT, float& tEnter) const {
    float t0 = 0, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        float a = (min[i] - o[i]) * invDir[i], b = (max[i] - o[i]) * invDir[i];
        // A zero direction component makes invDir infinite, and times a zero offset that is NaN,
        // which the comparisons below cannot order; the axis is settled from the origin alone.
        if (std::isnan(a) || std::isnan(b)) {
            // Parallel to the slab with the origin on its boundary plane.
            if (o[i] < min[i] || o[i] > max[i]) return false;
            continue;
        }
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    tEnter = t0;
    return true;
}

float HeightField::HeightAt(float x, float z, Vector3* normal) const {
    if (samplesX < 2 || samplesZ < 2 || !heights) {
        if (normal) *normal = Vector3::Up();
        return origin.y;
    }
    float fx = Clampf((x - origin.x) / cellSize, 0, static_cast<float>(samplesX - 1));
    float fz = Clampf((z - origin.z) / cellSize, 0, static_cast<float>(samplesZ - 1));
    // At the far border fx is samplesX - 1, with no cell beyond; it is read as the last cell with
    // u = 1. A point outside the field was clamped to the border and gets the height there.
    int i = std::min(static_cast<int>(fx), samplesX - 2), j = std::min(static_cast<int>(fz), samplesZ - 2);
    float u = fx - i, v = fz - j;
    float h00 = Sample(i, j), h10 = Sample(i + 1, j), h01 = Sample(i, j + 1), h11 = Sample(i + 1, j + 1);
    float h, dx, dz;
    // The diagonal splits the cell into two planes, each followed from h00 along its own two
    // edges. With h00 = 0, h10 = 2, h11 = 3, u = 0.5 and v = 0.25: 0 + 0.5 * 2 + 0.25 * 1 = 1.25.
    if (u >= v) {
        h = h00 + u * (h10 - h00) + v * (h11 - h10);
        dx = h10 - h00, dz = h11 - h10;
    } else {
        h = h00 + v * (h01 - h00) + u * (h11 - h01);
        dx = h11 - h01, dz = h01 - h00;
    }
    if (normal) *normal = Vector3{-dx / cellSize, 1, -dz / cellSize}.Normalized();
    return origin.y + h;
}

Aabb WorldShape::Bounds() const {
    switch (type) {
    case ShapeType::Sphere: {
        Vector3 r{radius, radius, radius};
        return {a - r, a + r};
    }
    case ShapeType::Capsule: {
        Vector3 r{radius, radius, radius};
        return {Vector3::Min(a, b) - r, Vector3::Max(a, b) + r};
    }
    case ShapeType::Box: {
        // Each box axis adds its half extent times its share along the world axis. A box of half
        // extents 1 turned 45 degrees about y reaches 0.71 + 0.71, about 1.41, in x.
        Vector3 e;
        for (int i = 0; i < 3; ++i)
            e[i] = std::fabs(axis[0][i]) * half.x + std::fabs(axis[1][i]) * half.y +
                   std::fabs(axis[2][i]) * half.z;
        return {a - e, a + e};
    }
    case ShapeType::Terrain:
        return {{field.origin.x, field.origin.y + field.minHeight, field.origin.z},
                {field.origin.x + field.SizeX(), field.origin.y + field.maxHeight,
                 field.origin.z + field.SizeZ()}};
    }
    return {};
}

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    Vector3 ab = b - a;
    float lenSq = Vector3::Dot(ab, ab);
    if (lenSq < 1e-12f) return a;
    return a + ab * Clampf(Vector3::Dot(p - a, ab) / lenSq, 0, 1);
}

// Finds the closest pair on the endless lines, then clamps. Where clamping moves t, s is worked
// out again for that end. For (0,0,0)-(2,0,0) and (1,1,0)-(1,3,0), s is 0.5 and t -0.5; t becomes
// 0, s stays 0.5, and the points are (1,0,0) and (1,1,0).
void ClosestPointsSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s, t;
    if (a <= 1e-12f && e <= 1e-12f) {
        c1 = p1, c2 = p2;
        return;
    }
    if (a <= 1e-12f) {
        s = 0;
        t = Clampf(f / e, 0, 1);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= 1e-12f) {
            t = 0;
            s = Clampf(-c / a, 0, 1);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have no single closest pair; s starts at p1 and t follows from it.
            s = denom > 1e-12f ? Clampf((b * f - c * e) / denom, 0, 1) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clampf(-c / a, 0, 1);
            } else if (t > 1) {
                t = 1;
                s = Clampf((b - c) / a, 0, 1);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    // The regions in which a corner or an edge is nearest are ruled out one by one, and what is
    // left projects inside the triangle. The signs of the products decide, so no square root is
    // needed.
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3 bp = p - b;
    float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

bool RayShape(const WorldShape& s, Vector3 o, Vector3 d, float maxT, float& t, Vector3& normal) {
    switch (s.type) {
    case ShapeType::Sphere:
        return RaySphere(o, d, s.a, s.radius, maxT, t, normal);
    case ShapeType::Capsule:
        return RayCapsule(o, d, s.a, s.b, s.radius, maxT, t, normal);
    case ShapeType::Box: {
        Vector3 ln;
        if (!RayLocalBox(ToLocal(s, o), DirToLocal(s, d), s.half, maxT, t, ln)) return false;
        normal = DirToWorld(s, ln);
        return true;
    }
    case ShapeType::Terrain:
        return RayHeightField(s.field, o, d, maxT, t, normal);
    }
    return false;
}

bool SweepSphere(const WorldShape& s, Vector3 o, Vector3 d, float r, float maxT, float& t, Vector3& normal,
                 Vector3& point) {
    switch (s.type) {
    case ShapeType::Sphere:
        if (!RaySphere(o, d, s.a, s.radius + r, maxT, t, normal)) return false;
        point = s.a + normal * s.radius;
        return true;
    case ShapeType::Capsule:
        if (!RayCapsule(o, d, s.a, s.b, s.radius + r, maxT, t, normal)) return false;
        point = o + d * t - normal * r;
        return true;
    case ShapeType::Box: {
        // The box grown by the sphere is three slabs grown along one axis each, plus twelve edge capsules.
        Vector3 lo = ToLocal(s, o), ld = DirToLocal(s, d);
        // Tested on the whole grown box, because the pieces below each refuse only a start inside
        // themselves, and a ray starting in one could still hit another.
        if (BoxDistance(lo, s.half) <= r) return false;
        bool hit = false;
        float best = maxT, th;
        Vector3 ln, nh;
        // Growing all three extents at once would give square edges that a sphere touches too
        // early. best shrinks with each hit, so the nearest piece wins.
        for (int i = 0; i < 3; ++i) {
            Vector3 h = s.half;
            h[i] += r;
            if (RayLocalBox(lo, ld, h, best, th, nh) && (!hit || th < best)) best = th, ln = nh, hit = true;
        }
        for (int k = 0; k < 3; ++k) {
            int u = (k + 1) % 3, v = (k + 2) % 3;
            for (int su = -1; su <= 1; su += 2)
                for (int sv = -1; sv <= 1; sv += 2) {
                    Vector3 a, b;
                    a[u] = b[u] = su * s.half[u];
                    a[v] = b[v] = sv * s.half[v];
                    a[k] = -s.half[k];
                    b[k] = s.half[k];
                    if (RayCapsule(lo, ld, a, b, r, best, th, nh) && (!hit || th < best))
                        best = th, ln = nh, hit = true;
                }
        }
        if (!hit) return false;
        t = best;
        normal = DirToWorld(s, ln);
        point = o + d * t - normal * r;
        return true;
    }
    case ShapeType::Terrain:
        return SweepHeightField(s.field, o, d, r, maxT, t, normal, point);
    }
    return false;
}

bool SegmentContact(const WorldShape& s, Vector3 p, Vector3 q, float r, float margin, Contact& out) {
    switch (s.type) {
    case ShapeType::Sphere:
    case ShapeType::Capsule: {
        Vector3 c1, c2;
        if (s.type == ShapeType::Sphere) {
            c2 = s.a;
            c1 = ClosestPointOnSegment(s.a, p, q);
        } else {
            ClosestPointsSegmentSegment(p, q, s.a, s.b, c1, c2);
        }
        Vector3 diff = c1 - c2;
        float m = diff.Magnitude();
        float dist = m - s.radius - r;
        if (dist >= margin) return false;
        out.normal = m > 1e-6f ? diff / m : Vector3::Up();
        out.point = c2 + out.normal * s.radius;
        out.distance = dist;
        return true;
    }
    case ShapeType::Box:
        return SegmentBox(s, p, q, r, margin, out);
    case ShapeType::Terrain:
        return SegmentHeightField(s.field, p, q, r, margin, out);
    }
    return false;
}

// A round shape is a segment with a radius (a sphere's has both ends at its centre), so
// SegmentContact covers every pair with one. Boxes against boxes or terrain have tests of their
// own, and two terrains never overlap.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    Contact c;
    if (IsRound(a))
        return SegmentContact(b, a.a, a.type == ShapeType::Capsule ? a.b : a.a, a.radius, kTouch, c);
    if (IsRound(b))
        return SegmentContact(a, b.a, b.type == ShapeType::Capsule ? b.b : b.a, b.radius, kTouch, c);
    if (a.type == ShapeType::Box && b.type == ShapeType::Box) return BoxesOverlap(a, b);
    if (a.type == ShapeType::Box && b.type == ShapeType::Terrain) return BoxHeightField(a, b.field);
    if (a.type == ShapeType::Terrain && b.type == ShapeType::Box) return BoxHeightField(b, a.field);
    return false;
}

} // namespace engine
