#pragma once
// A square grid laid over the navigation mesh: each cell is walkable when its centre lies on a mesh
// polygon, and then holds the mesh height there. Hordes share distance maps over it and move on it
// without asking Detour per agent.
#include "engine/nav/NavMath.h"
#include "engine/nav/NavTypes.h"

#include <cmath>
#include <functional>
#include <vector>

class dtNavMesh;

namespace engine {

class NavGrid {
public:
    void Init(Vector2 areaMin, Vector2 areaMax, float cellSize, float maxStep);
    // Gives the true height of the walked surface at (x, z) near the mesh's own, coarser height there.
    using Surface = std::function<float(float x, float z, float meshHeight)>;
    // Re-reads the cells inside `area` from the mesh.
    void Rasterize(const dtNavMesh& mesh, const NavArea& area, const Surface& surface = {});

    // Makes the cells whose centres lie inside a footprint not walkable at once, ahead of the mesh's
    // carving being read: a box of half size `half` turned by `yawRadians` as the tile cache turns it,
    // or, when `round`, a circle of radius half.x. Part numbers are only taken off the closed cells: a
    // part the footprint cuts in two keeps one number until the cells are read again (a split may need
    // a search over much of the grid, which that read makes).
    void Block(Vector2 center, Vector2 half, float yawRadians, bool round);

    int Width() const { return width_; }
    int Depth() const { return depth_; }
    int CellCount() const { return width_ * depth_; }
    float CellSize() const { return cellSize_; }
    // Changes whenever cells are re-read.
    uint64_t Revision() const { return revision_; }

    // -1 outside the grid.
    int CellOf(float x, float z) const {
        int cx = navmath::FloorToInt((x - origin_.x) * inverseCell_);
        int cz = navmath::FloorToInt((z - origin_.y) * inverseCell_);
        if (cx < 0 || cz < 0 || cx >= width_ || cz >= depth_) return -1;
        return cz * width_ + cx;
    }
    bool Walkable(int cell) const { return cell >= 0 && !std::isnan(height_[static_cast<size_t>(cell)]); }
    float Height(int cell) const { return height_[static_cast<size_t>(cell)]; }
    Vector2 Center(int cell) const {
        return {origin_.x + (static_cast<float>(cell % width_) + 0.5f) * cellSize_,
                origin_.y + (static_cast<float>(cell / width_) + 0.5f) * cellSize_};
    }
    // Whether an agent may walk between two neighbouring walkable cells (no cliff between them).
    bool CanStep(int from, int to) const { return std::fabs(Height(from) - Height(to)) <= maxStep_; }
    // Neighbours an agent can walk to from `cell`, one bit each in the order of kSteps: level enough,
    // and for a diagonal with both side cells open so that no wall corner is cut.
    uint8_t Links(int cell) const { return links_[static_cast<size_t>(cell)]; }
    struct Step {
        int dx, dz, cost;
    };
    static constexpr Step kSteps[8] = {{-1, 0, 10},  {1, 0, 10},  {0, -1, 10}, {0, 1, 10},
                                       {-1, -1, 14}, {1, -1, 14}, {-1, 1, 14}, {1, 1, 14}};
    int Offset(int step) const { return kSteps[step].dz * width_ + kSteps[step].dx; }
    // Cells joined by walkable steps (taken either way) share a part number; -1 where not walkable.
    // Numbers lie below PartCount(); after re-reads some numbers below it may be unused.
    int32_t Part(int cell) const { return part_[static_cast<size_t>(cell)]; }
    int PartCount() const { return static_cast<int>(partSize_.size()); }
    // The steps joining `cell` to its neighbours in either direction, one bit each in the order of kSteps.
    uint8_t Joined(int cell) const;
    // Height at (x, z) blended from the walkable cells around it; the cell's own height when alone.
    float HeightAt(float x, float z, int cell) const;
    // The walkable cell nearest to `cell` within `radius` cells, or -1.
    int NearestWalkable(float x, float z, int radius) const;

private:
    Vector2 origin_;
    float cellSize_ = 1;
    float inverseCell_ = 1;
    float maxStep_ = 0.5f;
    int width_ = 0, depth_ = 0;
    uint64_t revision_ = 0;
    void UpdateLinks(int x0, int z0, int x1, int z1);
    void NumberParts();
    void RenumberParts(int x0, int z0, int x1, int z1);
    int32_t NewPart();

    std::vector<float> height_; // NaN where not walkable
    std::vector<uint8_t> links_;
    std::vector<int32_t> part_;
    std::vector<int32_t> partSize_; // cells per part number
    std::vector<uint8_t> partFree_;
    std::vector<int32_t> freeParts_;
    // Scratch of RenumberParts: the cells it has reached (by stamp) and the search that reached each.
    std::vector<uint32_t> seen_;
    std::vector<int32_t> searchOf_;
    uint32_t seenStamp_ = 0;
};

} // namespace engine
