#pragma once
// A distance map toward one target over the navigation grid, shared by every agent heading there.
//
// Distances are in tenths of a cell (10 across, 14 diagonally) and grow by Dijkstra from the target
// with a bucket queue. A part of the grid cut off from the target gets a map toward its own cell
// nearest to the target, so its agents gather there as a partial path would take them. The sweep stops
// a margin past the farthest agent that needs it, and a new map is computed in slices over several
// frames while the previous one stays in use.
#include "engine/nav/NavGrid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class FlowField {
public:
    static constexpr int32_t kUnreached = INT32_MAX;

    // `stampLimit` lowers the ceiling of the cells' map stamps below the one the grid allows, so that
    // a test can see them wrap; 0 keeps the grid's.
    explicit FlowField(uint32_t stampLimit = 0) : stampLimit_(stampLimit) {}

    // Starts a new map toward `target` (x, z); the cell it lands on is the nearest walkable one. The
    // sweep covers every cell of `needed` and `margin` metres beyond the farthest of them.
    void Begin(const NavGrid& grid, Vector2 target, const std::vector<int>& needed, float margin);
    // Runs at most `budget` cell expansions and returns how many it ran; once the sweep is done the new
    // map replaces the old one and Computing() turns false.
    int Advance(const NavGrid& grid, int budget);
    bool Computing() const { return phase_ != Phase::Idle; }
    // Whether a map has been made since the last Forget.
    bool Ready() const { return ready_; }
    // Changes whenever another map comes into use.
    uint64_t Serial() const { return serial_; }
    // Sizes the maps for `grid` ahead of use, so that the first ones need not clear it all.
    void Prepare(const NavGrid& grid);
    // Drops the map in use (and any being made), for a new target far from the old one.
    void Forget() {
        if (Computing()) Seal();
        ready_ = false;
        phase_ = Phase::Idle;
    }

    // Of the map in use: kUnreached for cells it does not cover.
    int32_t Distance(int cell) const {
        const uint32_t v = map_.distance[static_cast<size_t>(cell)];
        if (v >= map_.cutOffBase) return static_cast<int32_t>(v - map_.cutOffBase);
        const int32_t d = static_cast<int32_t>(v - map_.base);
        return d >= 0 ? d : kUnreached;
    }
    // Of a cell the map covers: distance left at the end of the map's path from it, 0 when that path
    // reaches the target.
    int32_t Shortfall(int cell) const {
        const size_t c = static_cast<size_t>(cell);
        return map_.distance[c] >= map_.cutOffBase ? map_.shortfall[c] : 0;
    }
    // The next cell toward the target from a cell the map reaches, or -1 at a path's end.
    int32_t Next(int cell) const {
        const uint8_t step = map_.from[static_cast<size_t>(cell)];
        return step == kNoStep ? -1 : cell - map_.offsets[step];
    }
    Vector2 Target() const { return map_.target; }
    uint64_t GridRevision() const { return map_.gridRevision; }
    // Metres per distance unit.
    static float UnitLength(const NavGrid& grid) { return grid.CellSize() * 0.1f; }

private:
    static constexpr uint8_t kNoStep = 0xff;
    // Distances alone are what the sweep reads, so they lie four bytes a cell; the step each cell was
    // reached by (of NavGrid::kSteps) is kept apart and gives its next cell, and the shortfall too.
    //
    // Nothing is cleared between maps. A cell holds `base` plus its distance, and every map made in
    // the buffers starts its `base` past all that the earlier ones wrote (`end`), so a cell written
    // before reads below `base`: unreached. The cut-off parts' cells hold `cutOffBase` plus theirs,
    // above all the target's part holds, and they alone have a shortfall. Bases stay below 2^31 less
    // twice the farthest distance the grid allows, so that a cell from before comes out negative;
    // when the next map's would not, the buffers are cleared once and the bases start again. Steps
    // and shortfalls are written with distances and read only where a distance is.
    struct Map {
        std::vector<uint32_t> distance;
        std::vector<uint8_t> from;
        std::array<int32_t, 8> offsets{};
        std::vector<int32_t> shortfall;
        uint32_t base = 1; // of this map
        uint32_t cutOffBase = UINT32_MAX;
        uint32_t end = 1; // every value written in these buffers so far lies below it
        Vector2 target;
        uint64_t gridRevision = 0;
    };
    enum class Phase { Idle, Main, Partial };
    static constexpr int kBuckets = 15;
    static constexpr int kMaxStep = 14; // the dearest of NavGrid::kSteps
    // needed_ marks: a cell in the target's part, or in a part cut off from it.
    static constexpr uint8_t kNeededMain = 1, kNeededCutOff = 2;

    void Push(int cell, int32_t d) {
        buckets_[static_cast<size_t>(d % kBuckets)].push_back(cell);
        ++queued_;
    }
    template <bool kPartial> int Expand(const NavGrid& grid, int budget);
    // Raises work_.end over the distances the sweep has written so far.
    void Seal() {
        const uint32_t base = phase_ == Phase::Partial ? work_.cutOffBase : work_.base;
        const uint64_t written = uint64_t{base} + static_cast<uint64_t>(std::max(current_, 0)) + kMaxStep + 1;
        work_.end = static_cast<uint32_t>(std::max<uint64_t>(work_.end, written));
    }
    void SeedCutOffParts(const NavGrid& grid);

    Map map_, work_;
    Phase phase_ = Phase::Idle;
    bool ready_ = false;
    uint64_t serial_ = 0;
    std::array<std::vector<int32_t>, kBuckets> buckets_;
    int64_t queued_ = 0;
    int32_t current_ = 0;
    // Seeds of the cut-off parts, by distance, fed to the queue as the sweep reaches them.
    std::vector<std::pair<int32_t, int32_t>> seeds_;
    size_t nextSeed_ = 0;
    std::vector<uint8_t> needed_;
    std::vector<int32_t> neededCells_; // the cells marked in needed_
    std::vector<uint8_t> partNeeded_;
    int targetPart_ = -1;
    int neededLeft_ = 0;
    int cutOffNeeded_ = 0;
    int32_t margin_ = 0;
    int32_t stopAt_ = INT32_MAX;
    uint32_t stampLimit_ = 0;
};

} // namespace engine
