/*
 * Holds a checked grid of heights and hands it out as a HeightField view. Height and normal
 * queries and the collider's shape all go through field(), which builds the view afresh from the
 * current members and the transform's position. Replacing or clearing the heights ends in
 * Notify(), which tells the colliders on the same object.
 */
#include "engine/physics/Terrain.h"

#include "engine/render/RenderRegistry.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

void Terrain::SetHeights(int samplesX, int samplesZ, float cellSize, std::vector<float> heights) {
    // Every check runs before the first member is written, so a throw leaves the previous heights
    // in place.
    if (samplesX < 2 || samplesZ < 2)
        throw std::invalid_argument("terrain '" + gameObject().name() +
                                    "': needs at least 2 samples a side, got " + std::to_string(samplesX) +
                                    " x " + std::to_string(samplesZ));
    // Written as a negation so that NaN, for which cellSize > 0 is false, is rejected too.
    if (!(cellSize > 0) || !std::isfinite(cellSize))
        throw std::invalid_argument("terrain '" + gameObject().name() + "': cell size must be positive");
    if (heights.size() != static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ))
        throw std::invalid_argument("terrain '" + gameObject().name() + "': expected " +
                                    std::to_string(samplesX * samplesZ) + " heights, got " +
                                    std::to_string(heights.size()));
    for (float h : heights)
        if (!std::isfinite(h))
            throw std::invalid_argument("terrain '" + gameObject().name() + "': height not finite");
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    cellSize_ = cellSize;
    heights_ = std::move(heights);
    // The size checks guarantee at least four heights, so both iterators can be dereferenced.
    auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    minHeight_ = *lo;
    maxHeight_ = *hi;
    Notify();
}

void Terrain::SetFlat(float sizeX, float sizeZ, float cellSize, float height) {
    if (!(cellSize > 0))
        throw std::invalid_argument("terrain '" + gameObject().name() + "': cell size must be positive");
    // A side has one more sample than cells, and rounding up covers the whole size: 10 at cell
    // size 4 gives 3 cells, 4 samples and a span of 12. A size of 0 still gets 2 samples.
    int nx = std::max(2, static_cast<int>(std::ceil(sizeX / cellSize)) + 1);
    int nz = std::max(2, static_cast<int>(std::ceil(sizeZ / cellSize)) + 1);
    SetHeights(nx, nz, cellSize, std::vector<float>(static_cast<size_t>(nx) * nz, height));
}

HeightField Terrain::field() const {
    HeightField f;
    f.origin = transform().position();
    f.cellSize = cellSize_;
    f.samplesX = samplesX_;
    f.samplesZ = samplesZ_;
    // Borrowed, not copied: the pointer holds only until heights_ is next replaced or cleared.
    f.heights = heights_.empty() ? nullptr : heights_.data();
    f.minHeight = minHeight_;
    f.maxHeight = maxHeight_;
    return f;
}

float Terrain::SampleHeight(Vector3 worldPosition) const {
    return field().HeightAt(worldPosition.x, worldPosition.z);
}

Vector3 Terrain::SampleNormal(Vector3 worldPosition) const {
    Vector3 n;
    field().HeightAt(worldPosition.x, worldPosition.z, &n);
    return n;
}

void Terrain::Notify() {
    for (auto* c : gameObject().GetComponents<TerrainCollider>())
        c->TerrainChanged();
}

// The renderer finds the ground through the scene's render registry.
void Terrain::OnEnable() { scene().Service<RenderRegistry>().Add(*this); }

void Terrain::OnDisable() {
    if (RenderRegistry* r = scene().FindService<RenderRegistry>()) r->Remove(*this);
}

// The grid is emptied before the colliders are told, so a shape built in response gets null
// heights and zero samples.
void Terrain::OnDestroy() {
    heights_.clear();
    samplesX_ = samplesZ_ = 0;
    Notify();
}

void TerrainCollider::BuildShape(WorldShape& out) const {
    out.type = ShapeType::Terrain;
    const Terrain* t = GetComponent<Terrain>();
    out.field = t ? t->field() : HeightField{};
    if (!t) out.field.origin = transform().position();
}

} // namespace engine
