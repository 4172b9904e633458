#include "engine/nav/NavGrid.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace engine {
namespace {

// Inside a convex polygon given by its XZ corners, whatever their winding.
bool InsideConvex(const float* verts, const unsigned short* indices, int count, float x, float z) {
    bool positive = false, negative = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const float* a = &verts[indices[j] * 3];
        const float* b = &verts[indices[i] * 3];
        float cross = (b[0] - a[0]) * (z - a[2]) - (b[2] - a[2]) * (x - a[0]);
        if (cross > 0) positive = true;
        if (cross < 0) negative = true;
        if (positive && negative) return false;
    }
    return true;
}

float PolygonHeight(const float* verts, const unsigned short* indices, int count, float x, float z) {
    const float p[3] = {x, 0, z};
    for (int i = 1; i + 1 < count; ++i) {
        float h = 0;
        if (dtClosestHeightPointTriangle(p, &verts[indices[0] * 3], &verts[indices[i] * 3],
                                         &verts[indices[i + 1] * 3], h))
            return h;
    }
    float sum = 0;
    for (int i = 0; i < count; ++i)
        sum += verts[indices[i] * 3 + 1];
    return sum / static_cast<float>(count);
}

} // namespace

void NavGrid::Init(Vector2 areaMin, Vector2 areaMax, float cellSize, float maxStep) {
    origin_ = areaMin;
    cellSize_ = cellSize;
    inverseCell_ = 1.0f / cellSize;
    maxStep_ = maxStep;
    width_ = std::max(1, static_cast<int>(std::ceil((areaMax.x - areaMin.x) / cellSize)));
    depth_ = std::max(1, static_cast<int>(std::ceil((areaMax.y - areaMin.y) / cellSize)));
    height_.assign(static_cast<size_t>(width_) * depth_, std::numeric_limits<float>::quiet_NaN());
    links_.assign(height_.size(), 0);
    part_.assign(height_.size(), -1);
    partCount_ = 0;
    ++revision_;
}

void NavGrid::Rasterize(const dtNavMesh& mesh, const NavArea& area, const Surface& surface) {
    const int x0 = std::max(0, static_cast<int>(std::floor((area.minX - origin_.x) * inverseCell_)));
    const int z0 = std::max(0, static_cast<int>(std::floor((area.minZ - origin_.y) * inverseCell_)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil((area.maxX - origin_.x) * inverseCell_)));
    const int z1 = std::min(depth_ - 1, static_cast<int>(std::ceil((area.maxZ - origin_.y) * inverseCell_)));
    if (x0 > x1 || z0 > z1) return;
    for (int z = z0; z <= z1; ++z)
        std::fill_n(height_.begin() + static_cast<std::ptrdiff_t>(z) * width_ + x0, x1 - x0 + 1,
                    std::numeric_limits<float>::quiet_NaN());

    const dtNavMeshParams* params = mesh.getParams();
    const float regionMin[3] = {origin_.x + x0 * cellSize_, -1e9f, origin_.y + z0 * cellSize_};
    const float regionMax[3] = {origin_.x + (x1 + 1) * cellSize_, 1e9f, origin_.y + (z1 + 1) * cellSize_};
    const int tx0 = static_cast<int>(std::floor((regionMin[0] - params->orig[0]) / params->tileWidth));
    const int tz0 = static_cast<int>(std::floor((regionMin[2] - params->orig[2]) / params->tileHeight));
    const int tx1 = static_cast<int>(std::floor((regionMax[0] - params->orig[0]) / params->tileWidth));
    const int tz1 = static_cast<int>(std::floor((regionMax[2] - params->orig[2]) / params->tileHeight));
    const dtMeshTile* tiles[32];
    for (int tz = tz0; tz <= tz1; ++tz) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            const int ntiles = mesh.getTilesAt(tx, tz, tiles, 32);
            for (int t = 0; t < ntiles; ++t) {
                const dtMeshTile* tile = tiles[t];
                for (int pi = 0; pi < tile->header->polyCount; ++pi) {
                    const dtPoly& poly = tile->polys[pi];
                    if (poly.getType() != DT_POLYTYPE_GROUND) continue;
                    float pmin[2] = {1e9f, 1e9f}, pmax[2] = {-1e9f, -1e9f};
                    for (int v = 0; v < poly.vertCount; ++v) {
                        const float* p = &tile->verts[poly.verts[v] * 3];
                        pmin[0] = std::min(pmin[0], p[0]);
                        pmin[1] = std::min(pmin[1], p[2]);
                        pmax[0] = std::max(pmax[0], p[0]);
                        pmax[1] = std::max(pmax[1], p[2]);
                    }
                    const int cx0 = std::max(
                        x0, static_cast<int>(std::ceil((pmin[0] - origin_.x) * inverseCell_ - 0.5f)));
                    const int cz0 = std::max(
                        z0, static_cast<int>(std::ceil((pmin[1] - origin_.y) * inverseCell_ - 0.5f)));
                    const int cx1 = std::min(
                        x1, static_cast<int>(std::floor((pmax[0] - origin_.x) * inverseCell_ - 0.5f)));
                    const int cz1 = std::min(
                        z1, static_cast<int>(std::floor((pmax[1] - origin_.y) * inverseCell_ - 0.5f)));
                    for (int cz = cz0; cz <= cz1; ++cz) {
                        const float z = origin_.y + (static_cast<float>(cz) + 0.5f) * cellSize_;
                        for (int cx = cx0; cx <= cx1; ++cx) {
                            const float x = origin_.x + (static_cast<float>(cx) + 0.5f) * cellSize_;
                            float& h = height_[static_cast<size_t>(cz) * width_ + cx];
                            if (!std::isnan(h)) continue;
                            if (!InsideConvex(tile->verts, poly.verts, poly.vertCount, x, z)) continue;
                            h = PolygonHeight(tile->verts, poly.verts, poly.vertCount, x, z);
                            if (surface) h = surface(x, z, h);
                        }
                    }
                }
            }
        }
    }
    UpdateLinks(x0 - 1, z0 - 1, x1 + 1, z1 + 1);
    NumberParts();
    ++revision_;
}

void NavGrid::NumberParts() {
    std::fill(part_.begin(), part_.end(), -1);
    partCount_ = 0;
    std::vector<int32_t> stack;
    for (int start = 0; start < CellCount(); ++start) {
        if (part_[static_cast<size_t>(start)] >= 0 || !Walkable(start)) continue;
        const int32_t part = partCount_++;
        part_[static_cast<size_t>(start)] = part;
        stack.push_back(start);
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            for (uint32_t bits = links_[static_cast<size_t>(cell)]; bits; bits &= bits - 1) {
                const int next = cell + Offset(std::countr_zero(bits));
                if (part_[static_cast<size_t>(next)] >= 0) continue;
                part_[static_cast<size_t>(next)] = part;
                stack.push_back(next);
            }
        }
    }
}

void NavGrid::UpdateLinks(int x0, int z0, int x1, int z1) {
    x0 = std::max(x0, 0);
    z0 = std::max(z0, 0);
    x1 = std::min(x1, width_ - 1);
    z1 = std::min(z1, depth_ - 1);
    auto open = [&](int x, int z, int from) {
        if (x < 0 || z < 0 || x >= width_ || z >= depth_) return false;
        const int c = z * width_ + x;
        return Walkable(c) && CanStep(from, c);
    };
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const int cell = z * width_ + x;
            uint8_t bits = 0;
            if (Walkable(cell)) {
                for (int k = 0; k < 4; ++k)
                    if (open(x + kSteps[k].dx, z + kSteps[k].dz, cell)) bits |= static_cast<uint8_t>(1u << k);
                for (int k = 4; k < 8; ++k) {
                    const int dx = kSteps[k].dx, dz = kSteps[k].dz;
                    const bool sideX = bits & (1u << (dx < 0 ? 0 : 1));
                    const bool sideZ = bits & (1u << (dz < 0 ? 2 : 3));
                    if (sideX && sideZ && open(x + dx, z + dz, cell)) bits |= static_cast<uint8_t>(1u << k);
                }
            }
            links_[static_cast<size_t>(cell)] = bits;
        }
    }
}

float NavGrid::HeightAt(float x, float z, int cell) const {
    // Bilinear over the four cell centres around (x, z), when all four are walkable and level enough.
    const float fx = (x - origin_.x) * inverseCell_ - 0.5f;
    const float fz = (z - origin_.y) * inverseCell_ - 0.5f;
    const int ix = static_cast<int>(std::floor(fx));
    const int iz = static_cast<int>(std::floor(fz));
    if (ix < 0 || iz < 0 || ix + 1 >= width_ || iz + 1 >= depth_) return Height(cell);
    const int c00 = iz * width_ + ix;
    const float h00 = Height(c00), h10 = Height(c00 + 1), h01 = Height(c00 + width_),
                h11 = Height(c00 + width_ + 1);
    const float own = Height(cell);
    if (std::isnan(h00 + h10 + h01 + h11) || std::fabs(h00 - own) > maxStep_ ||
        std::fabs(h10 - own) > maxStep_ || std::fabs(h01 - own) > maxStep_ || std::fabs(h11 - own) > maxStep_)
        return own;
    const float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    return (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
}

int NavGrid::NearestWalkable(float x, float z, int radius) const {
    const int cx = static_cast<int>(std::floor((x - origin_.x) * inverseCell_));
    const int cz = static_cast<int>(std::floor((z - origin_.y) * inverseCell_));
    int best = -1;
    float bestDistance = kInfinity;
    for (int dz = -radius; dz <= radius; ++dz) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int gx = cx + dx, gz = cz + dz;
            if (gx < 0 || gz < 0 || gx >= width_ || gz >= depth_) continue;
            const int cell = gz * width_ + gx;
            if (!Walkable(cell)) continue;
            Vector2 c = Center(cell);
            const float d = (c.x - x) * (c.x - x) + (c.y - z) * (c.y - z);
            if (d < bestDistance) {
                bestDistance = d;
                best = cell;
            }
        }
    }
    return best;
}

} // namespace engine
