#pragma once
// A distance map toward one target over the navigation grid, shared by every agent heading there.
//
// Distances are in tenths of a cell (10 across, 14 diagonally) and grow by Dijkstra from the target
// with a bucket queue. Parts of the grid cut off from the target get a map toward their own point
// nearest to it, so their agents gather there as a partial path would take them. A new map is computed
// in slices over several frames while the previous one stays in use.
#include "engine/nav/NavGrid.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class FlowField {
public:
    static constexpr int32_t kUnreached = INT32_MAX;

    // Starts a new map toward `target` (x, z); the cell it lands on is the nearest walkable one. The
    // sweep may stop once every cell of `needed` is reached and `margin` metres more are covered.
    void Begin(const NavGrid& grid, Vector2 target, const std::vector<int>& needed = {}, float margin = 0);
    // Runs at most `budget` cell expansions; true when the new map has replaced the old one.
    bool Advance(const NavGrid& grid, int budget);
    bool Computing() const { return phase_ != Phase::Idle; }
    bool Ready() const { return !map_.distance.empty(); }

    // Of the map in use:
    int32_t Distance(int cell) const { return map_.distance[static_cast<size_t>(cell)]; }
    // Distance left at the end of the map's path from `cell`: 0 when it reaches the target.
    int32_t Shortfall(int cell) const { return map_.shortfall[static_cast<size_t>(cell)]; }
    // The next cell toward the target, or -1 at a path's end.
    int32_t Next(int cell) const { return map_.next[static_cast<size_t>(cell)]; }
    Vector2 Target() const { return map_.target; }
    bool HasTarget() const { return map_.targetCell >= 0; }
    uint64_t GridRevision() const { return map_.gridRevision; }
    // The map stopped short of the cells nobody needed: an unreached cell may just lie beyond it.
    bool Truncated() const { return map_.truncated; }
    // Metres per distance unit.
    static float UnitLength(const NavGrid& grid) { return grid.CellSize() * 0.1f; }

private:
    struct Map {
        std::vector<int32_t> distance, shortfall, next;
        Vector2 target;
        int targetCell = -1;
        uint64_t gridRevision = 0;
        bool truncated = false;
    };
    enum class Phase { Idle, Main, Partial };
    static constexpr int kBuckets = 15;

    void Push(int cell, int32_t d);
    int Expand(const NavGrid& grid, int budget);
    void SeedCutOffParts(const NavGrid& grid);

    Map map_, work_;
    Phase phase_ = Phase::Idle;
    std::array<std::vector<int32_t>, kBuckets> buckets_;
    int64_t queued_ = 0;
    int32_t current_ = 0;
    // Seeds of the cut-off parts, by distance, fed to the queue as the sweep reaches them.
    std::vector<std::pair<int32_t, int32_t>> seeds_;
    size_t nextSeed_ = 0;
    std::vector<int32_t> flood_;
    std::vector<uint8_t> marked_;
    std::vector<uint8_t> needed_;
    int neededLeft_ = 0;
    int32_t margin_ = 0;
    int32_t stopAt_ = INT32_MAX;
};

} // namespace engine
