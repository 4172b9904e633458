#pragma once
// World-space collision shapes and the exact tests between them: rays, swept spheres, segment-swept
// spheres (sphere and capsule contacts) and shape-against-shape overlap. No components here: the
// collision world keeps one WorldShape per collider and calls these.
#include "engine/math/Vector.h"

#include <cstdint>

namespace engine {

struct Aabb {
    Vector3 min, max;

    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    // Entry distance of a ray into the box, or false when it misses within maxT.
    bool RayEntry(Vector3 origin, Vector3 invDir, float maxT, float& tEnter) const;
    // Whether the ray meets the box within maxT, without branches. A ray lying exactly in one of the
    // box's face planes may miss it.
    bool RayHits(Vector3 o, Vector3 inv, float maxT) const;
};

// Aabb::RayHits for one box (T = float) or for several at once (T a vector of floats, each box given
// by its lanes).
template <class T>
auto RayHitsBoxes(const T (&min)[3], const T (&max)[3], const T (&o)[3], const T (&inv)[3], T maxT) {
    auto lesser = [](T a, T b) { return a < b ? a : b; };
    auto greater = [](T a, T b) { return a > b ? a : b; };
    T a = (min[0] - o[0]) * inv[0], b = (max[0] - o[0]) * inv[0];
    T lo = lesser(a, b), hi = greater(a, b);
    a = (min[1] - o[1]) * inv[1], b = (max[1] - o[1]) * inv[1];
    lo = greater(lo, lesser(a, b)), hi = lesser(hi, greater(a, b));
    a = (min[2] - o[2]) * inv[2], b = (max[2] - o[2]) * inv[2];
    lo = greater(lo, lesser(a, b)), hi = lesser(hi, greater(a, b));
    return greater(lo, T{}) <= lesser(hi, maxT);
}

inline bool Aabb::RayHits(Vector3 o, Vector3 inv, float maxT) const {
    return RayHitsBoxes<float>({min.x, min.y, min.z}, {max.x, max.y, max.z}, {o.x, o.y, o.z},
                               {inv.x, inv.y, inv.z}, maxT);
}

// A regular grid of heights over X and Z, its first sample at `origin` (world). Cell (i, j) is split
// along the diagonal from sample (i, j) to sample (i + 1, j + 1).
struct HeightField {
    Vector3 origin;
    float cellSize = 1;
    int samplesX = 0, samplesZ = 0;
    const float* heights = nullptr; // samplesX * samplesZ, row by row along X; heights above origin.y
    float minHeight = 0, maxHeight = 0;

    float Sample(int i, int j) const { return heights[j * samplesX + i]; }
    Vector3 Vertex(int i, int j) const {
        return {origin.x + i * cellSize, origin.y + Sample(i, j), origin.z + j * cellSize};
    }
    float SizeX() const { return (samplesX - 1) * cellSize; }
    float SizeZ() const { return (samplesZ - 1) * cellSize; }
    bool Contains(float x, float z) const {
        return x >= origin.x && z >= origin.z && x <= origin.x + SizeX() && z <= origin.z + SizeZ();
    }
    // World height of the surface at (x, z), clamped to the edges; its upward unit normal.
    float HeightAt(float x, float z, Vector3* normal = nullptr) const;
};

enum class ShapeType : uint8_t { Sphere, Capsule, Box, Terrain };

struct WorldShape {
    ShapeType type = ShapeType::Sphere;
    Vector3 a;        // sphere centre, capsule segment start, box centre
    Vector3 b;        // capsule segment end
    float radius = 0; // sphere and capsule
    Vector3 axis[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()}; // box orientation
    Vector3 half;                                                            // box half extents
    HeightField field;                                                       // terrain

    Aabb Bounds() const;
};

// Separation between two surfaces: negative when they overlap. `normal` points from the shape toward
// the query; `point` lies on the shape.
struct Contact {
    Vector3 point;
    Vector3 normal = Vector3::Up();
    float distance = 0;
};

// The first entry of a ray (unit direction) into the shape within maxT. A ray that starts inside a
// shape does not hit it; terrain is hit from above only.
bool RayShape(const WorldShape& s, Vector3 origin, Vector3 dir, float maxT, float& t, Vector3& normal);

// The first touch of a sphere of `radius` moving from `origin` along `dir` within maxT; `point` is the
// touching point on the shape. A sphere that overlaps the shape at the start does not hit it.
bool SweepSphere(const WorldShape& s, Vector3 origin, Vector3 dir, float radius, float maxT, float& t,
                 Vector3& normal, Vector3& point);

// Contact between the shape and the sphere of `radius` swept along the segment p–q (p == q: a sphere),
// when their separation is below `margin`.
bool SegmentContact(const WorldShape& s, Vector3 p, Vector3 q, float radius, float margin, Contact& out);

bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

// A ray against a sphere; fails when the ray starts inside.
bool RaySphere(Vector3 origin, Vector3 dir, Vector3 center, float radius, float maxT, float& t,
               Vector3& normal);

// The part [t0, t1] of a ray (unit direction, at most maxT long) inside an axis-aligned box.
bool ClipRay(const Aabb& box, Vector3 origin, Vector3 dir, float maxT, float& t0, float& t1);

// Closest points helpers, shared with the tests.
Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b);
void ClosestPointsSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2);
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);

} // namespace engine
