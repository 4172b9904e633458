#pragma once
// Triangle meshes for the renderer: the primitive shapes models are built from, and terrain grids.
// Meshes are immutable once built and shared between renderers; the GL backend uploads each one once.
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Cone, Plane };

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Color color = Color::White(); // multiplied with the material colour
};

class Mesh {
public:
    Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);

    // Shared, flat-shaded low-poly shapes in a unit box centred on the origin (cube 1×1×1, sphere of
    // diameter 1, capsule and cylinder 1 wide and 2 high, cone 1 wide and 1 high with its tip up, plane
    // 10×10 facing up).
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);

    // A terrain grid of (cellsX + 1) × (cellsZ + 1) heights, row by row along +Z, centred on the
    // origin; each vertex coloured by `colorAt(x, z, height, slope)` in world units of the grid.
    using ColorFunction = Color (*)(float x, float z, float height, float slope);
    static std::shared_ptr<const Mesh> Terrain(int cellsX, int cellsZ, float cellSize,
                                               const std::vector<float>& heights, ColorFunction colorAt);
    // The grass and dirt palette of the default ground.
    static Color GroundColor(float x, float z, float height, float slope);

    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    Vector3 boundsMin() const { return min_; }
    Vector3 boundsMax() const { return max_; }
    Vector3 boundsCenter() const { return (min_ + max_) * 0.5f; }
    float boundsRadius() const { return radius_; }
    // Unique per mesh: lets the backend key its uploads.
    uint64_t id() const { return id_; }

private:
    std::vector<MeshVertex> vertices_;
    std::vector<uint32_t> indices_;
    Vector3 min_, max_;
    float radius_ = 0;
    uint64_t id_;
};

} // namespace engine
