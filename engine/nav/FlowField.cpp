#include "engine/nav/FlowField.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {
namespace {

// Calls visit(neighbour, cost) for each cell an agent can walk to from `cell`.
template <class Visit> void ForEachStep(const NavGrid& grid, int cell, Visit&& visit) {
    for (uint32_t bits = grid.Links(cell); bits; bits &= bits - 1) {
        const int k = std::countr_zero(bits);
        visit(cell + grid.Offset(k), NavGrid::kSteps[k].cost);
    }
}

} // namespace

void FlowField::Begin(const NavGrid& grid, Vector2 target, const std::vector<int>& needed, float margin) {
    const size_t n = static_cast<size_t>(grid.CellCount());
    needed_.assign(n, 0);
    neededLeft_ = 0;
    for (int cell : needed) {
        if (cell < 0 || needed_[static_cast<size_t>(cell)]) continue;
        needed_[static_cast<size_t>(cell)] = 1;
        ++neededLeft_;
    }
    margin_ = static_cast<int32_t>(margin / UnitLength(grid));
    stopAt_ = needed.empty() ? INT32_MAX : (neededLeft_ == 0 ? margin_ : INT32_MAX);
    work_.truncated = false;
    work_.distance.assign(n, kUnreached);
    work_.shortfall.assign(n, 0);
    work_.next.assign(n, -1);
    work_.target = target;
    work_.gridRevision = grid.Revision();
    for (auto& b : buckets_)
        b.clear();
    queued_ = 0;
    current_ = 0;
    seeds_.clear();
    nextSeed_ = 0;
    int cell = grid.CellOf(target.x, target.y);
    if (!grid.Walkable(cell)) cell = grid.NearestWalkable(target.x, target.y, 4);
    work_.targetCell = cell;
    if (cell >= 0) {
        work_.distance[static_cast<size_t>(cell)] = 0;
        Push(cell, 0);
    }
    phase_ = Phase::Main;
}

void FlowField::Push(int cell, int32_t d) {
    buckets_[static_cast<size_t>(d % kBuckets)].push_back(cell);
    ++queued_;
}

int FlowField::Expand(const NavGrid& grid, int budget) {
    int done = 0;
    while (done < budget && (queued_ > 0 || nextSeed_ < seeds_.size())) {
        while (nextSeed_ < seeds_.size() && seeds_[nextSeed_].first <= current_) {
            const auto [key, cell] = seeds_[nextSeed_++];
            if (work_.distance[static_cast<size_t>(cell)] <= key) continue;
            work_.distance[static_cast<size_t>(cell)] = key;
            work_.shortfall[static_cast<size_t>(cell)] = key;
            work_.next[static_cast<size_t>(cell)] = -1;
            Push(cell, key);
        }
        auto& bucket = buckets_[static_cast<size_t>(current_ % kBuckets)];
        if (bucket.empty()) {
            if (queued_ == 0 && nextSeed_ < seeds_.size())
                current_ = seeds_[nextSeed_].first;
            else
                ++current_;
            continue;
        }
        if (current_ > stopAt_) {
            // Everyone needing the map is covered: leave the rest of the level out.
            for (auto& b : buckets_) b.clear();
            queued_ = 0;
            work_.truncated = true;
            break;
        }
        const int cell = bucket.back();
        bucket.pop_back();
        --queued_;
        const int32_t d = work_.distance[static_cast<size_t>(cell)];
        if (d != current_) continue; // a longer entry superseded since
        ++done;
        if (needed_[static_cast<size_t>(cell)] && --neededLeft_ == 0) stopAt_ = current_ + margin_;
        const int32_t shortfall = work_.shortfall[static_cast<size_t>(cell)];
        ForEachStep(grid, cell, [&](int n, int cost) {
            const int32_t nd = d + cost;
            if (nd >= work_.distance[static_cast<size_t>(n)]) return;
            work_.distance[static_cast<size_t>(n)] = nd;
            work_.shortfall[static_cast<size_t>(n)] = shortfall;
            work_.next[static_cast<size_t>(n)] = cell;
            Push(n, nd);
        });
    }
    return done;
}

void FlowField::SeedCutOffParts(const NavGrid& grid) {
    // Each part of the grid that the target's sweep never reached is flooded once to find its cell
    // nearest to the target; that cell starts its own sweep at its straight-line distance.
    const int n = grid.CellCount();
    marked_.assign(static_cast<size_t>(n), 0);
    const float unitsPerMetre = 10.0f / grid.CellSize();
    for (int start = 0; start < n; ++start) {
        if (marked_[static_cast<size_t>(start)] || !grid.Walkable(start) ||
            work_.distance[static_cast<size_t>(start)] != kUnreached)
            continue;
        int best = start;
        float bestDistance = kInfinity;
        flood_.clear();
        flood_.push_back(start);
        marked_[static_cast<size_t>(start)] = 1;
        while (!flood_.empty()) {
            const int cell = flood_.back();
            flood_.pop_back();
            const Vector2 c = grid.Center(cell);
            const float d = Vector2::Distance(c, work_.target);
            if (d < bestDistance) {
                bestDistance = d;
                best = cell;
            }
            ForEachStep(grid, cell, [&](int next, int) {
                if (marked_[static_cast<size_t>(next)]) return;
                marked_[static_cast<size_t>(next)] = 1;
                flood_.push_back(next);
            });
        }
        seeds_.emplace_back(static_cast<int32_t>(std::lround(bestDistance * unitsPerMetre)) + 1, best);
    }
    std::sort(seeds_.begin(), seeds_.end());
    nextSeed_ = 0;
    current_ = seeds_.empty() ? 0 : seeds_.front().first;
}

bool FlowField::Advance(const NavGrid& grid, int budget) {
    while (phase_ != Phase::Idle && budget > 0) {
        budget -= Expand(grid, budget);
        if (queued_ > 0 || nextSeed_ < seeds_.size()) continue;
        if (phase_ == Phase::Main && !work_.truncated) {
            SeedCutOffParts(grid);
            phase_ = Phase::Partial;
            continue;
        }
        std::swap(map_, work_);
        phase_ = Phase::Idle;
        return true;
    }
    return phase_ == Phase::Idle;
}

} // namespace engine
