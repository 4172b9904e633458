#include "engine/nav/FlowField.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

void FlowField::Begin(const NavGrid& grid, Vector2 target, const std::vector<int>& needed, float margin) {
    const size_t n = static_cast<size_t>(grid.CellCount());
    // The map being replaced is cleared where it was reached, not over the whole grid.
    if (work_.cells.size() == n) {
        for (int32_t c : work_.reached) {
            work_.cells[static_cast<size_t>(c)] = {kUnreached, -1};
            work_.shortfall[static_cast<size_t>(c)] = 0;
        }
    } else {
        work_.cells.assign(n, {kUnreached, -1});
        work_.shortfall.assign(n, 0);
    }
    work_.reached.clear();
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
    targetPart_ = cell >= 0 ? grid.Part(cell) : -1;

    if (needed_.size() == n) {
        for (int32_t c : neededCells_)
            needed_[static_cast<size_t>(c)] = 0;
    } else {
        needed_.assign(n, 0);
    }
    neededCells_.clear();
    partNeeded_.assign(static_cast<size_t>(grid.PartCount()), 0);
    neededLeft_ = 0;
    cutOffNeeded_ = 0;
    for (int c : needed) {
        if (!grid.Walkable(c) || needed_[static_cast<size_t>(c)]) continue;
        neededCells_.push_back(c);
        if (grid.Part(c) == targetPart_) {
            needed_[static_cast<size_t>(c)] = kNeededMain;
            ++neededLeft_;
        } else {
            needed_[static_cast<size_t>(c)] = kNeededCutOff;
            partNeeded_[static_cast<size_t>(grid.Part(c))] = 1;
            ++cutOffNeeded_;
        }
    }
    margin_ = static_cast<int32_t>(margin / UnitLength(grid));
    stopAt_ = neededLeft_ == 0 ? margin_ : INT32_MAX;
    if (cell >= 0) {
        work_.cells[static_cast<size_t>(cell)].distance = 0;
        work_.reached.push_back(cell);
        Push(cell, 0);
    }
    phase_ = Phase::Main;
}

template <bool kPartial> int FlowField::Expand(const NavGrid& grid, int budget) {
    const uint8_t mark = kPartial ? kNeededCutOff : kNeededMain;
    Cell* cells = work_.cells.data();
    int done = 0;
    while (done < budget && (queued_ > 0 || nextSeed_ < seeds_.size())) {
        if (current_ > stopAt_) break;
        if constexpr (kPartial) {
            while (nextSeed_ < seeds_.size() && seeds_[nextSeed_].first <= current_) {
                const auto [key, cell] = seeds_[nextSeed_++];
                if (cells[cell].distance <= key) continue;
                if (cells[cell].distance == kUnreached) work_.reached.push_back(cell);
                cells[cell] = {key, -1};
                work_.shortfall[static_cast<size_t>(cell)] = key;
                Push(cell, key);
            }
        }
        auto& bucket = buckets_[static_cast<size_t>(current_ % kBuckets)];
        if (bucket.empty()) {
            if (queued_ == 0 && nextSeed_ < seeds_.size())
                current_ = seeds_[nextSeed_].first;
            else
                ++current_;
            continue;
        }
        const int cell = bucket.back();
        bucket.pop_back();
        --queued_;
        const int32_t d = cells[cell].distance;
        if (d != current_) continue; // a longer entry superseded since
        ++done;
        if (needed_[static_cast<size_t>(cell)] == mark && --neededLeft_ == 0) stopAt_ = current_ + margin_;
        [[maybe_unused]] const int32_t shortfall = kPartial ? work_.shortfall[static_cast<size_t>(cell)] : 0;
        for (uint32_t bits = grid.Links(cell); bits; bits &= bits - 1) {
            const int k = std::countr_zero(bits);
            const int n = cell + grid.Offset(k);
            const int32_t nd = d + NavGrid::kSteps[k].cost;
            if (nd >= cells[n].distance) continue;
            if (cells[n].distance == kUnreached) work_.reached.push_back(n);
            cells[n] = {nd, cell};
            if constexpr (kPartial) work_.shortfall[static_cast<size_t>(n)] = shortfall;
            Push(n, nd);
        }
    }
    return done;
}

void FlowField::SeedCutOffParts(const NavGrid& grid) {
    // Each cut-off part that an agent stands in starts its own sweep from its cell nearest to the
    // target, at that cell's straight-line distance.
    std::vector<std::pair<float, int32_t>> best(partNeeded_.size(), {kInfinity, -1});
    const int n = grid.CellCount();
    for (int cell = 0; cell < n; ++cell) {
        const int32_t part = grid.Part(cell);
        if (part < 0 || !partNeeded_[static_cast<size_t>(part)]) continue;
        const float d = Vector2::Distance(grid.Center(cell), work_.target);
        if (d < best[static_cast<size_t>(part)].first) best[static_cast<size_t>(part)] = {d, cell};
    }
    const float unitsPerMetre = 10.0f / grid.CellSize();
    for (const auto& [d, cell] : best)
        if (cell >= 0) seeds_.emplace_back(static_cast<int32_t>(std::lround(d * unitsPerMetre)) + 1, cell);
    std::sort(seeds_.begin(), seeds_.end());
    nextSeed_ = 0;
    for (auto& b : buckets_)
        b.clear();
    queued_ = 0;
    current_ = seeds_.empty() ? 0 : seeds_.front().first;
    neededLeft_ = cutOffNeeded_;
    stopAt_ = INT32_MAX;
}

bool FlowField::Advance(const NavGrid& grid, int budget) {
    while (phase_ != Phase::Idle && budget > 0) {
        budget -= phase_ == Phase::Main ? Expand<false>(grid, budget) : Expand<true>(grid, budget);
        const bool swept = current_ > stopAt_ || (queued_ == 0 && nextSeed_ >= seeds_.size());
        if (!swept) continue;
        if (phase_ == Phase::Main && cutOffNeeded_ > 0) {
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
