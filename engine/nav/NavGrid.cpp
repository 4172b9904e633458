/*
 * Builds and maintains the cell grid in three steps that each read the one before: heights from
 * the mesh polygons, links from the heights, part numbers from the links. Init sizes the arrays
 * and has to come first, because the other methods index them by its width and depth. Rasterize
 * runs all three steps over a rectangle, while Block closes cells by hand and refreshes the links
 * but searches for no split parts. A NaN height is what marks a cell as not walkable, so every
 * test for it goes through that value. The Y of a Vector2 holds world Z throughout.
 */
#include "engine/nav/NavGrid.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace engine {
namespace {

// The index in NavGrid::kSteps of each step taken back.
constexpr int kOpposite[8] = {1, 0, 3, 2, 7, 6, 5, 4};

// Inside a convex polygon given by its XZ corners, whatever their winding.
bool InsideConvex(const float* verts, const unsigned short* indices, int count, float x, float z) {
    // The sign of the cross product tells which side of an edge the point is on. A point with
    // edges on both sides of it is outside, and a zero counts for neither side, so points exactly
    // on an edge or corner are inside.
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

// Splits the polygon into a fan of triangles around its first corner and takes the height from the
// first triangle that holds the point. With corners 0 to 4 the triangles are 0-1-2, 0-2-3 and
// 0-3-4.
float PolygonHeight(const float* verts, const unsigned short* indices, int count, float x, float z) {
    const float p[3] = {x, 0, z};
    for (int i = 1; i + 1 < count; ++i) {
        float h = 0;
        if (dtClosestHeightPointTriangle(p, &verts[indices[0] * 3], &verts[indices[i] * 3],
                                         &verts[indices[i + 1] * 3], h))
            return h;
    }
    // Rounding can leave a point on the polygon's rim outside every triangle of the fan. The mean
    // corner height then stands in, so the caller still gets a number and not NaN.
    float sum = 0;
    for (int i = 0; i < count; ++i)
        sum += verts[indices[i] * 3 + 1];
    return sum / static_cast<float>(count);
}

} // namespace

// Drops everything the grid held: afterwards no cell is walkable, linked or numbered until
// Rasterize runs. cellSize must be above zero, as it is divided by.
void NavGrid::Init(Vector2 areaMin, Vector2 areaMax, float cellSize, float maxStep) {
    origin_ = areaMin;
    cellSize_ = cellSize;
    inverseCell_ = 1.0f / cellSize;
    maxStep_ = maxStep;
    // Rounded up so that the last cells cover the far edge: 10.2 units in cells of 0.5 give 20.4,
    // hence 21 cells. The lower bound of 1 keeps an empty area from making an empty grid.
    width_ = std::max(1, static_cast<int>(std::ceil((areaMax.x - areaMin.x) / cellSize)));
    depth_ = std::max(1, static_cast<int>(std::ceil((areaMax.y - areaMin.y) / cellSize)));
    height_.assign(static_cast<size_t>(width_) * depth_, std::numeric_limits<float>::quiet_NaN());
    links_.assign(height_.size(), 0);
    part_.assign(height_.size(), -1);
    partSize_.clear();
    partFree_.clear();
    freeParts_.clear();
    ++revision_;
}

void NavGrid::Rasterize(const dtNavMesh& mesh, const NavArea& area, const Surface& surface) {
    // The range is rounded outwards and then clamped to the grid, so it can take in cells just
    // beyond the area: a far edge at 3.2 cells gives ceil 4, and cell 4 is read again too.
    const int x0 = std::max(0, static_cast<int>(std::floor((area.minX - origin_.x) * inverseCell_)));
    const int z0 = std::max(0, static_cast<int>(std::floor((area.minZ - origin_.y) * inverseCell_)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil((area.maxX - origin_.x) * inverseCell_)));
    const int z1 = std::min(depth_ - 1, static_cast<int>(std::ceil((area.maxZ - origin_.y) * inverseCell_)));
    if (x0 > x1 || z0 > z1) return;
    // Every cell in the range is closed first, so ground that has gone from the mesh stays closed
    // simply because no polygon below fills it. The old part numbers are left in place on purpose,
    // since RenumberParts needs them to see what was lost.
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
            // Several tiles can share one grid position when the mesh has layers above each other;
            // up to 32 of them are looked at.
            const int ntiles = mesh.getTilesAt(tx, tz, tiles, 32);
            for (int t = 0; t < ntiles; ++t) {
                const dtMeshTile* tile = tiles[t];
                for (int pi = 0; pi < tile->header->polyCount; ++pi) {
                    const dtPoly& poly = tile->polys[pi];
                    // Off-mesh connections are stored as polygons too, but they are two-point
                    // links with no surface to stand on.
                    if (poly.getType() != DT_POLYTYPE_GROUND) continue;
                    float pmin[2] = {1e9f, 1e9f}, pmax[2] = {-1e9f, -1e9f};
                    for (int v = 0; v < poly.vertCount; ++v) {
                        const float* p = &tile->verts[poly.verts[v] * 3];
                        pmin[0] = std::min(pmin[0], p[0]);
                        pmin[1] = std::min(pmin[1], p[2]);
                        pmax[0] = std::max(pmax[0], p[0]);
                        pmax[1] = std::max(pmax[1], p[2]);
                    }
                    // Picks the cells whose centres, at index + 0.5, fall within the polygon's
                    // bounds. A lower bound at 2.3 cells gives ceil(1.8) = 2, centre 2.5; one at
                    // 2.6 gives ceil(2.1) = 3. An upper bound at 5.4 gives floor(4.9) = 4, centre
                    // 4.5. A polygon that lies between centres gives an empty range.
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
                            // The first polygon to give a cell a height keeps it. Where polygons
                            // overlap in XZ or share an edge through the centre, the order of
                            // tiles and polygons decides, and the later ones are skipped before
                            // the costlier tests.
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
    // One cell wider than the range, because a neighbour's links depend on the heights that have
    // just changed. This has to come before RenumberParts, which walks the grid through these
    // links.
    UpdateLinks(x0 - 1, z0 - 1, x1 + 1, z1 + 1);
    RenumberParts(x0, z0, x1, z1);
    ++revision_;
}

void NavGrid::Block(Vector2 center, Vector2 half, float yawRadians, bool round) {
    // Radius of a circle around the footprint whatever its yaw, used to bound the scan: a box with
    // half sizes 3 and 4 reaches 5.
    const float reach = round ? half.x : std::sqrt(half.x * half.x + half.y * half.y);
    const int x0 = std::max(0, static_cast<int>(std::floor((center.x - reach - origin_.x) * inverseCell_)));
    const int z0 = std::max(0, static_cast<int>(std::floor((center.y - reach - origin_.y) * inverseCell_)));
    const int x1 =
        std::min(width_ - 1, static_cast<int>(std::floor((center.x + reach - origin_.x) * inverseCell_)));
    const int z1 =
        std::min(depth_ - 1, static_cast<int>(std::floor((center.y + reach - origin_.y) * inverseCell_)));
    if (x0 > x1 || z0 > z1) return;
    const float c = std::cos(yawRadians), s = std::sin(yawRadians);
    bool changed = false;
    for (int z = z0; z <= z1; ++z) {
        const float dz = origin_.y + (static_cast<float>(z) + 0.5f) * cellSize_ - center.y;
        for (int x = x0; x <= x1; ++x) {
            const float dx = origin_.x + (static_cast<float>(x) + 0.5f) * cellSize_ - center.x;
            // The offset from the centre is turned into the box's own axes and compared with its
            // half sizes there. Only cell centres count, so a footprint that covers no centre
            // closes nothing.
            const bool inside =
                round ? dx * dx + dz * dz <= half.x * half.x
                      : std::fabs(c * dx - s * dz) <= half.x && std::fabs(s * dx + c * dz) <= half.y;
            float& h = height_[static_cast<size_t>(z) * width_ + x];
            if (!inside || std::isnan(h)) continue;
            h = std::numeric_limits<float>::quiet_NaN();
            changed = true;
            int32_t& part = part_[static_cast<size_t>(z) * width_ + x];
            if (part < 0) continue;
            // A number that has lost its last cell goes on the free list for NewPart. The flag
            // beside it keeps the same number from being listed twice, which would hand it to two
            // parts.
            if (--partSize_[static_cast<size_t>(part)] == 0 && !partFree_[static_cast<size_t>(part)]) {
                partFree_[static_cast<size_t>(part)] = 1;
                freeParts_.push_back(part);
            }
            part = -1;
        }
    }
    // The revision stays as it was when no cell was closed, so nothing that watches it has to
    // refresh for nothing.
    if (!changed) return;
    UpdateLinks(x0 - 1, z0 - 1, x1 + 1, z1 + 1);
    ++revision_;
}

// Takes the most recently freed number if there is one, otherwise adds a new one at the end.
// Either way its size is 0, and the caller has to count its cells in.
int32_t NavGrid::NewPart() {
    if (!freeParts_.empty()) {
        const int32_t part = freeParts_.back();
        freeParts_.pop_back();
        partFree_[static_cast<size_t>(part)] = 0;
        return part;
    }
    partSize_.push_back(0);
    partFree_.push_back(0);
    return static_cast<int32_t>(partSize_.size()) - 1;
}

// Links can run one way, because a diagonal is checked against the side cells from its starting
// end. With a step limit of 0.5, a cell at height 0, both side cells at 0.4 and the far cell at
// -0.4, the near cell links to the far one, but the far cell sees sides 0.8 higher and does not
// link back. Adding the neighbour's link towards this cell makes the relation the same from both
// ends, as a flood over parts needs.
uint8_t NavGrid::Joined(int cell) const {
    uint32_t bits = links_[static_cast<size_t>(cell)];
    const int x = cell % width_, z = cell / width_;
    for (int k = 0; k < 8; ++k) {
        if (bits & (1u << k)) continue;
        const int nx = x + kSteps[k].dx, nz = z + kSteps[k].dz;
        if (nx < 0 || nz < 0 || nx >= width_ || nz >= depth_) continue;
        if (links_[static_cast<size_t>(nz) * width_ + nx] & (1u << kOpposite[k])) bits |= 1u << k;
    }
    return static_cast<uint8_t>(bits);
}

// Numbers the whole grid afresh by flooding from each walkable cell that has no number yet.
// Numbers handed out earlier lose their meaning.
void NavGrid::NumberParts() {
    std::fill(part_.begin(), part_.end(), -1);
    partSize_.clear();
    partFree_.clear();
    freeParts_.clear();
    std::vector<int32_t> stack;
    for (int start = 0; start < CellCount(); ++start) {
        if (part_[static_cast<size_t>(start)] >= 0 || !Walkable(start)) continue;
        const int32_t part = NewPart();
        part_[static_cast<size_t>(start)] = part;
        stack.push_back(start);
        int32_t size = 1;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            // Visits the set bits from lowest to highest: countr_zero gives the step and bits &
            // (bits - 1) clears it, so 00100100 yields steps 2 and 5. The offset needs no bounds
            // check, as links never lead off the grid.
            for (uint32_t bits = Joined(cell); bits; bits &= bits - 1) {
                const int next = cell + Offset(std::countr_zero(bits));
                if (part_[static_cast<size_t>(next)] >= 0) continue;
                // Numbered when pushed, not when popped, so a cell enters the stack once and is
                // counted once.
                part_[static_cast<size_t>(next)] = part;
                ++size;
                stack.push_back(next);
            }
        }
        partSize_[static_cast<size_t>(part)] = size;
    }
}

// Only the links of the re-read cells and of the ring around them changed, so a part can have split or
// merged only through those cells. Their walkable cells are grouped by the steps among them, then each
// group searches outward, the groups taking turns and joining where they meet. A search that runs out
// has found a whole part. Once at most one is still running, the rest of its part is everything that
// carries one of the numbers it met outside the re-read cells: those parts were whole before and are
// joined to the rest only through it. So the work follows the change and the parts cut off by it, not
// the grid.
void NavGrid::RenumberParts(int x0, int z0, int x1, int z1) {
    // When the whole grid was read again there is no untouched part to build on, so a full flood
    // does the job.
    if (x0 <= 0 && z0 <= 0 && x1 >= width_ - 1 && z1 >= depth_ - 1) {
        NumberParts();
        return;
    }
    // The re-read cells plus the ring of neighbours whose links UpdateLinks has just rebuilt.
    const int lx0 = std::max(x0 - 1, 0), lz0 = std::max(z0 - 1, 0);
    const int lx1 = std::min(x1 + 1, width_ - 1), lz1 = std::min(z1 + 1, depth_ - 1);
    auto inside = [this](int cell, int ax0, int az0, int ax1, int az1) {
        const int x = cell % width_, z = cell / width_;
        return x >= ax0 && x <= ax1 && z >= az0 && z <= az1;
    };
    if (seen_.size() != part_.size()) {
        seen_.assign(part_.size(), 0);
        searchOf_.assign(part_.size(), -1);
        seenStamp_ = 0;
    }
    // A cell counts as reached when its stamp equals the current one, so raising the stamp forgets
    // the previous run without clearing the array. When the counter wraps to 0, old stamps could
    // match again, so the array is cleared and counting restarts at 1; 0 stays the value of cells
    // not reached.
    if (++seenStamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        seenStamp_ = 1;
    }
    const uint32_t stamp = seenStamp_;
    std::vector<int32_t> touched; // numbers that lost cells
    // Cells that were walkable and are now closed give up their number. Those still open keep
    // their old one until the end, and newly opened ones have -1 until then.
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            int32_t& part = part_[static_cast<size_t>(z) * width_ + x];
            if (part < 0 || Walkable(z * width_ + x)) continue;
            --partSize_[static_cast<size_t>(part)];
            touched.push_back(part);
            part = -1;
        }
    }

    struct Search {
        std::vector<int32_t> frontier; // cells whose neighbours are still to be looked at, from `next` on
        size_t next = 0;
        int32_t root; // the search it has joined, or itself
    };
    std::vector<Search> searches;
    std::vector<int32_t> reached;
    // Follows the joins to the search that now stands for `s`, shortening the chain on the way so
    // that later lookups are quicker.
    auto find = [&searches](int32_t s) {
        while (searches[static_cast<size_t>(s)].root != s) {
            const int32_t up = searches[static_cast<size_t>(s)].root;
            searches[static_cast<size_t>(s)].root = searches[static_cast<size_t>(up)].root;
            s = up;
        }
        return s;
    };
    // Callers check the stamp first, so each cell is listed in `reached` once. The size counts at
    // the end depend on that.
    auto reach = [&](int cell, int32_t search) {
        seen_[static_cast<size_t>(cell)] = stamp;
        searchOf_[static_cast<size_t>(cell)] = search;
        reached.push_back(cell);
    };
    // The groups, each flooded within the ring; only cells on the ring's edge can lead beyond it.
    std::vector<int32_t> stack;
    for (int z = lz0; z <= lz1; ++z) {
        for (int x = lx0; x <= lx1; ++x) {
            const int start = z * width_ + x;
            if (!Walkable(start) || seen_[static_cast<size_t>(start)] == stamp) continue;
            const int32_t s = static_cast<int32_t>(searches.size());
            searches.push_back({{}, 0, s});
            reach(start, s);
            stack.push_back(start);
            while (!stack.empty()) {
                const int cell = stack.back();
                stack.pop_back();
                const int cx = cell % width_, cz = cell / width_;
                // A group with no cell on this edge has an empty frontier, which already makes it
                // a finished part. Groups that are separate here may still meet outside the ring.
                if (cx == lx0 || cx == lx1 || cz == lz0 || cz == lz1)
                    searches[static_cast<size_t>(s)].frontier.push_back(cell);
                for (uint32_t bits = Joined(cell); bits; bits &= bits - 1) {
                    const int n = cell + Offset(std::countr_zero(bits));
                    if (seen_[static_cast<size_t>(n)] == stamp || !inside(n, lx0, lz0, lx1, lz1)) continue;
                    reach(n, s);
                    stack.push_back(n);
                }
            }
        }
    }

    // Cells each search looks at before the next one gets its turn. Taking turns lets a small
    // cut-off piece run out early, without waiting for a search through the large rest.
    constexpr int kTurn = 64;
    std::vector<int32_t> running;
    auto collectRunning = [&] {
        running.clear();
        for (int32_t s = 0; s < static_cast<int32_t>(searches.size()); ++s) {
            const Search& search = searches[static_cast<size_t>(s)];
            if (search.root == s && search.next < search.frontier.size()) running.push_back(s);
        }
    };
    collectRunning();
    while (running.size() > 1) {
        for (int32_t s : running) {
            // An earlier search in this same round may have taken this one over.
            if (find(s) != s) continue;
            // The reference stays valid through the joins below because no search is added after
            // the groups are made; only the frontiers grow.
            Search& me = searches[static_cast<size_t>(s)];
            for (int turn = 0; turn < kTurn && me.next < me.frontier.size(); ++turn) {
                const int cell = me.frontier[me.next++];
                for (uint32_t bits = Joined(cell); bits; bits &= bits - 1) {
                    const int n = cell + Offset(std::countr_zero(bits));
                    if (seen_[static_cast<size_t>(n)] != stamp) {
                        reach(n, s);
                        me.frontier.push_back(n);
                        continue;
                    }
                    const int32_t other = find(searchOf_[static_cast<size_t>(n)]);
                    if (other == s) continue;
                    Search& them = searches[static_cast<size_t>(other)];
                    // Takes over just the cells the other search has not looked at yet. The cells
                    // it already reached keep its index in searchOf_ and lead here through find,
                    // so a join rewrites no cells.
                    me.frontier.insert(me.frontier.end(),
                                       them.frontier.begin() + static_cast<std::ptrdiff_t>(them.next),
                                       them.frontier.end());
                    them.frontier.clear();
                    them.next = 0;
                    them.root = s;
                }
            }
        }
        collectRunning();
    }

    // Every search that ran out gets a number of its own. Numbers emptied during this call are not
    // on the free list until the last loop, so none of these can be one that cells still carry.
    std::vector<int32_t> numberOf(searches.size(), -1);
    for (int32_t s = 0; s < static_cast<int32_t>(searches.size()); ++s)
        if (searches[static_cast<size_t>(s)].root == s &&
            searches[static_cast<size_t>(s)].next == searches[static_cast<size_t>(s)].frontier.size())
            numberOf[static_cast<size_t>(s)] = NewPart();
    if (!running.empty()) {
        const int32_t open = running.front();
        std::vector<int32_t> met;
        for (int32_t cell : reached) {
            const int32_t part = part_[static_cast<size_t>(cell)];
            // Neighbouring entries often carry the same number, so comparing with the last one
            // found saves most of the lookups below.
            if (part < 0 || (!met.empty() && met.back() == part)) continue;
            if (find(searchOf_[static_cast<size_t>(cell)]) != open || inside(cell, x0, z0, x1, z1)) continue;
            if (std::find(met.begin(), met.end(), part) == met.end()) met.push_back(part);
        }
        // The largest part keeps its number, so the fewest cells change theirs.
        int32_t keep = -1;
        for (int32_t part : met)
            if (keep < 0 || partSize_[static_cast<size_t>(part)] > partSize_[static_cast<size_t>(keep)])
                keep = part;
        // Happens when the open group lies wholly within the re-read cells at the grid's border:
        // its border cells still wait in the frontier, but it touches no cell that had a number
        // outside.
        if (keep < 0) {
            keep = NewPart();
        } else if (met.size() > 1) {
            // Parts joined through the change: their cells beyond the search take the kept number.
            std::vector<int32_t> into(partSize_.size());
            // A table from old to new number, so one pass over the grid applies every merge. If
            // part 3 has 500 cells and part 7 has 40, part 3 is kept with size 540, part 7 drops
            // to 0, and its cells are rewritten to 3.
            for (size_t p = 0; p < into.size(); ++p)
                into[p] = static_cast<int32_t>(p);
            for (int32_t part : met) {
                if (part == keep) continue;
                into[static_cast<size_t>(part)] = keep;
                partSize_[static_cast<size_t>(keep)] += partSize_[static_cast<size_t>(part)];
                partSize_[static_cast<size_t>(part)] = 0;
                touched.push_back(part);
            }
            for (int32_t& part : part_)
                if (part >= 0) part = into[static_cast<size_t>(part)];
        }
        numberOf[static_cast<size_t>(open)] = keep;
    }
    // Moves each reached cell to its search's number and its count along with it. If a part 5 with
    // 100 open cells is cut into 90 and 10, the search that ran out may get number 8: its 10 cells
    // come off part 5 one by one, leaving 90 and 10.
    for (int32_t cell : reached) {
        int32_t& part = part_[static_cast<size_t>(cell)];
        const int32_t number = numberOf[static_cast<size_t>(find(searchOf_[static_cast<size_t>(cell)]))];
        if (part == number) continue;
        if (part >= 0) {
            --partSize_[static_cast<size_t>(part)];
            touched.push_back(part);
        }
        part = number;
        ++partSize_[static_cast<size_t>(number)];
    }
    // The list can name a number several times, and some of those still have cells. Only empty
    // ones are freed, and the flag lets each in once.
    for (int32_t part : touched) {
        if (partSize_[static_cast<size_t>(part)] != 0 || partFree_[static_cast<size_t>(part)]) continue;
        partFree_[static_cast<size_t>(part)] = 1;
        freeParts_.push_back(part);
    }
}

// Rebuilds the links of the cells in the rectangle and of no others. Callers therefore widen it by
// one cell around a change and may pass bounds beyond the grid, which are clamped here.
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
                // Diagonals come second because they read the straight bits just set. Bits 0 and 1
                // are the steps to lower and higher x, bits 2 and 3 those to lower and higher z,
                // so step 5 (+1, -1) needs bits 1 and 2.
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

// `cell` must be a valid index, as Height does not check it; its own height is the fallback
// wherever blending is not possible.
float NavGrid::HeightAt(float x, float z, int cell) const {
    // Bilinear over the four cell centres around (x, z), when all four are walkable and level enough.
    const float fx = (x - origin_.x) * inverseCell_ - 0.5f;
    // The half cell shifts the scale so that whole numbers fall on cell centres. A point 3.2 cells
    // along gives 2.7, so it lies between the centres of cells 2 and 3, with weight 0.3 on the
    // first and 0.7 on the second.
    const float fz = (z - origin_.y) * inverseCell_ - 0.5f;
    const int ix = static_cast<int>(std::floor(fx));
    const int iz = static_cast<int>(std::floor(fz));
    if (ix < 0 || iz < 0 || ix + 1 >= width_ || iz + 1 >= depth_) return Height(cell);
    const int c00 = iz * width_ + ix;
    const float h00 = Height(c00), h10 = Height(c00 + 1), h01 = Height(c00 + width_),
                h11 = Height(c00 + width_ + 1);
    const float own = Height(cell);
    // A NaN in any corner makes the sum NaN, so one test covers all four. Corners more than a step
    // away from the cell's own height belong to another level, and blending them in would put the
    // result partway up a cliff.
    if (std::isnan(h00 + h10 + h01 + h11) || std::fabs(h00 - own) > maxStep_ ||
        std::fabs(h10 - own) > maxStep_ || std::fabs(h01 - own) > maxStep_ || std::fabs(h11 - own) > maxStep_)
        return own;
    const float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    return (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
}

// Scans a square of 2 * radius + 1 cells a side and measures from the point itself, not from its
// cell's centre. The point may lie off the grid, since cells outside are skipped one by one.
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
            // The strict comparison keeps the first cell found on a tie, the one with the lower z,
            // then the lower x.
            if (d < bestDistance) {
                bestDistance = d;
                best = cell;
            }
        }
    }
    return best;
}

} // namespace engine
