#pragma once
// The ground: a height map over X and Z whose first sample sits at the object's position (the object's
// rotation and scale are not applied), and the collider that makes it solid.
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

#include <vector>

namespace engine {

class Terrain : public Component {
public:
    // `heights` holds samplesX × samplesZ heights above the object, row by row along X, `cellSize`
    // metres apart. Throws std::invalid_argument on fewer than 2 samples a side, a size mismatch or a
    // cell size that is not positive.
    void SetHeights(int samplesX, int samplesZ, float cellSize, std::vector<float> heights);
    // A flat ground of the given size.
    void SetFlat(float sizeX, float sizeZ, float cellSize, float height = 0);

    // World height of the surface at the world position's X and Z (clamped to the terrain's edges).
    float SampleHeight(Vector3 worldPosition) const;
    // Upward unit normal of the surface there.
    Vector3 SampleNormal(Vector3 worldPosition) const;
    HeightField field() const;
    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    float cellSize() const { return cellSize_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Notify();

    int samplesX_ = 0, samplesZ_ = 0;
    float cellSize_ = 1;
    float minHeight_ = 0, maxHeight_ = 0;
    std::vector<float> heights_;
};

// Makes the Terrain on the same object solid.
class TerrainCollider : public Collider {
public:
    void TerrainChanged() { ShapeChanged(); }

protected:
    void BuildShape(WorldShape& out) const override;
};

} // namespace engine
