/*
 * Generates flat-shaded meshes: the stock primitives, and a terrain grid built from a list of
 * heights, with a ready-made ground colouring. The generators pass corner points to a Builder,
 * which settles winding and normals and hands its arrays to the Mesh constructor. The constructor
 * checks the indices, takes a unique id and computes the bounds. Triangles do not share vertices,
 * because each facet carries its own normal and colour.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

// Atomic, so meshes built on different threads still get distinct ids.
std::atomic<uint64_t> nextMeshId{1};

struct Builder {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    // One flat-shaded triangle, wound so that cross(b - a, c - a) points along `outward`.
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 outward, Color color = Color::White()) {
        Vector3 n = Vector3::Cross(b - a, c - a);
        // A triangle with almost no area has no usable normal and is dropped. The limit applies to
        // the squared length, so the cross product itself must reach about 1e-6.
        if (n.SqrMagnitude() < 1e-12f) return;
        if (Vector3::Dot(n, outward) < 0) {
            // Swapping b and c reverses the cross product, so n is negated to match. For (0,0,0),
            // (1,0,0), (0,0,1) the cross product is (0,-1,0); with outward up, the swap gives
            // (0,1,0).
            std::swap(b, c);
            n = -n;
        }
        n = n.Normalized();
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.push_back({a, n, color});
        vertices.push_back({b, n, color});
        vertices.push_back({c, n, color});
        indices.insert(indices.end(), {base, base + 1, base + 2});
    }
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
        // Both halves share the diagonal from a to c, so the corners must be given in order around
        // the quad.
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }
    std::shared_ptr<const Mesh> Build() {
        return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
    }
};

// A surface of revolution about +Y from a profile of (radius, height) points, bottom to top.
std::shared_ptr<const Mesh> Lathe(const std::vector<Vector2>& profile, int segments) {
    Builder b;
    const float step = 2.0f * kPi / static_cast<float>(segments);
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        Vector2 p0 = profile[i], p1 = profile[i + 1];
        for (int s = 0; s < segments; ++s) {
            float a0 = step * static_cast<float>(s), a1 = step * static_cast<float>(s + 1);
            auto at = [](Vector2 p, float a) { return Vector3(std::sin(a) * p.x, p.y, std::cos(a) * p.x); };
            Vector3 v00 = at(p0, a0), v01 = at(p0, a1), v10 = at(p1, a0), v11 = at(p1, a1);
            float mid = (a0 + a1) * 0.5f;
            // Outward: away from the axis, tilted by the profile's slope (caps face straight up or down).
            Vector2 edge = p1 - p0;
            Vector3 radial(std::sin(mid), 0, std::cos(mid));
            // This is the profile edge turned a quarter turn, which points outward only if the
            // profile runs bottom to top. On the cylinder, the bottom cap's edge (0.5, 0) gives
            // straight down and the wall's edge (0, 2) gives the radial direction.
            Vector3 outward = radial * edge.y + Vector3::Up() * -edge.x;
            // Repeated profile points give an edge of no length; the radial stands in, and the
            // Builder drops the resulting triangles.
            if (outward.SqrMagnitude() < 1e-8f) outward = radial;
            // Where a ring lies on the axis its two corners coincide, so that band needs one
            // triangle per segment instead of two. The 12-segment cone thus has 12 triangles in
            // its base and 12 in its side.
            if (p0.x > 1e-6f) b.Triangle(v00, v01, v11, outward);
            if (p1.x > 1e-6f) b.Triangle(v00, v11, v10, outward);
        }
    }
    return b.Build();
}

std::shared_ptr<const Mesh> MakeCube() {
    Builder b;
    const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            Vector3 n = axes[axis] * sign;
            // The other two axes span the face: for X they are Y and Z. Both signs use the same
            // corner order, and the Builder turns the winding where needed.
            Vector3 u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
            Vector3 c = n * 0.5f;
            b.Quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
    return b.Build();
}

std::shared_ptr<const Mesh> MakeSphere() {
    std::vector<Vector2> profile;
    const int rings = 7;
    // Both poles are included, so 7 bands need 8 points. The last sine may miss 0 by rounding,
    // which Lathe's 1e-6 threshold absorbs.
    for (int i = 0; i <= rings; ++i) {
        float t = kPi * static_cast<float>(i) / rings;
        profile.push_back({0.5f * std::sin(t), -0.5f * std::cos(t)});
    }
    return Lathe(profile, 12);
}

std::shared_ptr<const Mesh> MakeCapsule() {
    std::vector<Vector2> profile;
    const int rings = 3;
    for (int i = 0; i <= rings; ++i) {
        float t = 0.5f * kPi * static_cast<float>(i) / rings;
        profile.push_back({0.5f * std::sin(t), -0.5f - 0.5f * std::cos(t)});
    }
    // The lower half ends at (0.5, -0.5) and this one starts at (0.5, 0.5), so Lathe joins them
    // with the straight wall. The whole capsule runs from y = -1 to 1.
    for (int i = 0; i <= rings; ++i) {
        float t = 0.5f * kPi * static_cast<float>(i) / rings;
        profile.push_back({0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
    }
    return Lathe(profile, 12);
}

std::shared_ptr<const Mesh> MakePlane() {
    Builder b;
    b.Quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, Vector3::Up());
    return b.Build();
}

float Hash(int x, int z) {
    // Unsigned arithmetic wraps by definition, so negative coordinates are fine and equal inputs
    // give equal results. The low 24 bits, which a float holds exactly, are scaled to 0..1
    // inclusive.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}

float ValueNoise(float x, float z) {
    // floor, not a plain cast, keeps the fraction in 0..1 below zero: -0.5 belongs to cell -1 with
    // fraction 0.5.
    int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
    float fx = x - static_cast<float>(ix), fz = z - static_cast<float>(iz);
    // Eases the fraction so that the slope is zero at cell borders and no creases show there: 0.25
    // becomes 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fz = fz * fz * (3 - 2 * fz);
    float a = Mathf::Lerp(Hash(ix, iz), Hash(ix + 1, iz), fx);
    float c = Mathf::Lerp(Hash(ix, iz + 1), Hash(ix + 1, iz + 1), fx);
    return Mathf::Lerp(a, c, fz);
}

} // namespace

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)), id_(nextMeshId++) {
    // Checked before anything else, so no Mesh can exist with an index past its vertices.
    for (uint32_t i : indices_)
        if (i >= vertices_.size()) throw std::invalid_argument("mesh index out of range");
    if (vertices_.empty()) return;
    min_ = max_ = vertices_[0].position;
    for (const MeshVertex& v : vertices_) {
        min_ = Vector3(std::min(min_.x, v.position.x), std::min(min_.y, v.position.y),
                       std::min(min_.z, v.position.z));
        max_ = Vector3(std::max(max_.x, v.position.x), std::max(max_.y, v.position.y),
                       std::max(max_.z, v.position.z));
    }
    // The sphere is centred on the bounding box, so it encloses every vertex but need not be the
    // smallest one that does. For the cube the radius is about 0.866.
    Vector3 c = boundsCenter();
    for (const MeshVertex& v : vertices_)
        radius_ = std::max(radius_, (v.position - c).Magnitude());
}

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    // The first call builds all six shapes, whichever is asked for; later calls share them.
    // Initialisation of local statics is thread-safe.
    static const std::shared_ptr<const Mesh> cube = MakeCube();
    static const std::shared_ptr<const Mesh> sphere = MakeSphere();
    static const std::shared_ptr<const Mesh> capsule = MakeCapsule();
    static const std::shared_ptr<const Mesh> cylinder = Lathe({{0, -1}, {0.5f, -1}, {0.5f, 1}, {0, 1}}, 12);
    static const std::shared_ptr<const Mesh> cone = Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}, 12);
    static const std::shared_ptr<const Mesh> plane = MakePlane();
    switch (type) {
    case PrimitiveType::Cube:
        return cube;
    case PrimitiveType::Sphere:
        return sphere;
    case PrimitiveType::Capsule:
        return capsule;
    case PrimitiveType::Cylinder:
        return cylinder;
    case PrimitiveType::Cone:
        return cone;
    case PrimitiveType::Plane:
        return plane;
    }
    return cube;
}

std::shared_ptr<const Mesh> Mesh::Terrain(int cellsX, int cellsZ, float cellSize,
                                          const std::vector<float>& heights, ColorFunction colorAt) {
    // Written as a negation so that a NaN cell size is refused too.
    if (cellsX < 1 || cellsZ < 1 || !(cellSize > 0))
        throw std::invalid_argument("a terrain needs at least one cell and a positive cell size");
    // Heights belong to grid corners, one more than the cells each way: 2x3 cells need 3 × 4 = 12.
    if (heights.size() != static_cast<size_t>(cellsX + 1) * static_cast<size_t>(cellsZ + 1))
        throw std::invalid_argument("a terrain of " + std::to_string(cellsX) + "x" + std::to_string(cellsZ) +
                                    " cells needs " + std::to_string((cellsX + 1) * (cellsZ + 1)) +
                                    " heights");
    Builder b;
    // Centres the grid on the origin: 4 cells of size 2 run from -4 to 4.
    const float ox = -0.5f * cellSize * static_cast<float>(cellsX),
                oz = -0.5f * cellSize * static_cast<float>(cellsZ);
    // Heights are stored row by row with x running fastest: with 4 cells across, corner (2, 1)
    // reads index 1 × 5 + 2 = 7.
    auto vertex = [&](int x, int z) {
        return Vector3(ox + cellSize * static_cast<float>(x),
                       heights[static_cast<size_t>(z * (cellsX + 1) + x)],
                       oz + cellSize * static_cast<float>(z));
    };
    auto triangle = [&](Vector3 p, Vector3 q, Vector3 r) {
        Vector3 n = Vector3::Cross(q - p, r - p);
        if (n.y < 0) n = -n;
        n = n.Normalized();
        Vector3 c = (p + q + r) / 3.0f;
        // The angle between the normal and straight up: 0 on flat ground, 45 degrees for a rise of
        // 1 over a run of 1. Rounding can push n.y just past 1, where acos would return NaN, hence
        // the clamp.
        float slope = std::acos(Mathf::Clamp(n.y, -1.0f, 1.0f)) * kRad2Deg;
        b.Triangle(p, q, r, Vector3::Up(), colorAt ? colorAt(c.x, c.z, c.y, slope) : Color::White());
    };
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            Vector3 a = vertex(x, z), bx = vertex(x + 1, z), c = vertex(x + 1, z + 1), d = vertex(x, z + 1);
            // Alternate the diagonal so that the facets do not line up in stripes.
            if (((x + z) & 1) == 0) {
                // The diagonal decides the height inside a cell, so code that samples this surface
                // must split by the same parity.
                triangle(a, bx, c);
                triangle(a, c, d);
            } else {
                triangle(a, bx, d);
                triangle(bx, c, d);
            }
        }
    }
    return b.Build();
}

Color Mesh::GroundColor(float x, float z, float height, float slope) {
    const Color grassLight = Color::Hex(0x84ad55), grassDark = Color::Hex(0x678f40);
    const Color dirt = Color::Hex(0xb08d5e), dirtDark = Color::Hex(0x94744c), rock = Color::Hex(0x8f8a80);
    // The broad noise varies over cells about 22 units wide and places the dirt; the fine noise,
    // at about 3 units, mottles the colours.
    float broad = ValueNoise(x * 0.045f + 17.0f, z * 0.045f - 5.0f);
    float fine = ValueNoise(x * 0.35f, z * 0.35f);
    Color grass = Color::Lerp(grassDark, grassLight, 0.35f + 0.65f * fine);
    Color ground = grass;
    if (broad > 0.62f) {
        Color patch = Color::Lerp(dirtDark, dirt, fine);
        // Dirt fades in over a narrow band: broad noise of 0.65 gives an even mix and 0.68 gives
        // full dirt.
        ground = Color::Lerp(grass, patch, Mathf::Clamp01((broad - 0.62f) / 0.06f));
    }
    // Applied after the dirt so that rock covers both ground kinds: half at 34 degrees, fully from
    // 40.
    if (slope > 28.0f) ground = Color::Lerp(ground, rock, Mathf::Clamp01((slope - 28.0f) / 12.0f));
    // Higher ground is lighter and lower ground darker, by at most 10%, reached at heights of 5
    // and -5.
    float shade = 1.0f + Mathf::Clamp(height * 0.02f, -0.1f, 0.1f);
    return {ground.r * shade, ground.g * shade, ground.b * shade, 1};
}

} // namespace engine
