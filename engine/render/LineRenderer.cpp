/*
 * Stores a line's points as given, converts them to world space on request, and lists the
 * component in the scene's RenderRegistry while it is enabled.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // A negative count becomes 0; cast straight to size_t it would ask for an enormous list.
    positions_.resize(count < 0 ? 0 : static_cast<size_t>(count));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3::Zero();
    return positions_[static_cast<size_t>(index)];
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    // Local points are transformed anew on each call, so the line follows its object.
    for (Vector3 p : positions_)
        out.push_back(transform().TransformPoint(p));
    return out;
}

void LineRenderer::OnEnable() {
    scene().Service<RenderRegistry>().Add(*this);
}
void LineRenderer::OnDisable() {
    scene().Service<RenderRegistry>().Remove(*this);
}

} // namespace engine
