#pragma once
// A polyline drawn as a camera-facing ribbon (laser beams, aiming guides), unlit, in its material's
// colour times the start and end colours.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace engine {

class LineRenderer : public Component {
public:
    // Points in world space, or in the object's local space when useWorldSpace is false.
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    std::shared_ptr<Material> material;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows or shrinks the point list; new points are at the origin.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored.
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    // The points in world space.
    std::vector<Vector3> WorldPositions() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Vector3> positions_;
};

} // namespace engine
