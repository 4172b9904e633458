#include "engine/nav/FlowField.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

void FlowField::Prepare(const NavGrid& grid) {
    const size_t n = static_cast<size_t>(grid.CellCount());
    for (Map* m : {&map_, &work_}) {
        m->distance.assign(n, 0);
        m->from.assign(n, kNoStep);
        m->shortfall.assign(n, 0);
        m->base = m->end = 1;
    }
    needed_.assign(n, 0);
    neededCells_.clear();
    Forget();
}

void FlowField::Begin(const NavGrid& grid, Vector2 target, const std::vector<int>& needed, float margin) {
    const size_t n = static_cast<size_t>(grid.CellCount());
    // The map being replaced is not cleared: the new one's base lies above all it wrote. (A finished
    // map was sealed as it came into use.)
    if (Computing()) Seal();
    // Farthest a distance can come: a cut-off part's seed at the grid's diagonal, then a path
    // through every cell.
    const uint64_t farthest =
        uint64_t{kMaxStep} * n + 10u * static_cast<uint64_t>(grid.Width() + grid.Depth()) + 16;
    const uint64_t limit = stampLimit_ > 0 ? stampLimit_ : uint64_t{INT32_MAX};
    if (work_.distance.size() != n) {
        work_.distance.assign(n, 0);
        work_.from.assign(n, kNoStep);
        work_.shortfall.assign(n, 0);
        work_.end = 1;
    } else if (work_.end + 2 * farthest > uint64_t{INT32_MAX} || work_.end > limit) {
        std::fill(work_.distance.begin(), work_.distance.end(), 0u);
        work_.end = 1;
    }
    work_.base = work_.end;
    work_.cutOffBase = UINT32_MAX;
    for (int k = 0; k < 8; ++k)
        work_.offsets[static_cast<size_t>(k)] = grid.Offset(k);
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
        work_.distance[static_cast<size_t>(cell)] = work_.base;
        work_.from[static_cast<size_t>(cell)] = kNoStep;
        Push(cell, 0);
    }
    phase_ = Phase::Main;
}

template <bool kPartial> int FlowField::Expand(const NavGrid& grid, int budget) {
    const uint8_t mark = kPartial ? kNeededCutOff : kNeededMain;
    uint32_t* distance = work_.distance.data();
    uint8_t* from = work_.from.data();
    int32_t* shortfalls = work_.shortfall.data();
    const uint32_t base = kPartial ? work_.cutOffBase : work_.base;
    // A cell's distance in this map; one written by an earlier map comes out above any of this one.
    auto reached = [&](int cell) { return distance[cell] - base; };
    const std::array<int32_t, 8> offsets = work_.offsets;
    int done = 0;
    // The bucket of current_, followed as current_ moves on rather than divided out each time.
    size_t slot = static_cast<size_t>(current_ % kBuckets);
    while (done < budget && (queued_ > 0 || nextSeed_ < seeds_.size())) {
        if (current_ > stopAt_) break;
        if constexpr (kPartial) {
            while (nextSeed_ < seeds_.size() && seeds_[nextSeed_].first <= current_) {
                const auto [key, cell] = seeds_[nextSeed_++];
                if (reached(cell) <= static_cast<uint32_t>(key)) continue;
                distance[cell] = base + static_cast<uint32_t>(key);
                from[cell] = kNoStep;
                shortfalls[cell] = key;
                Push(cell, key);
            }
        }
        auto& bucket = buckets_[slot];
        if (bucket.empty()) {
            if (queued_ == 0 && nextSeed_ < seeds_.size()) {
                current_ = seeds_[nextSeed_].first;
                slot = static_cast<size_t>(current_ % kBuckets);
            } else {
                ++current_;
                slot = slot + 1 == kBuckets ? 0 : slot + 1;
            }
            continue;
        }
        const int cell = bucket.back();
        bucket.pop_back();
        --queued_;
        const uint32_t d = reached(cell);
        if (d != static_cast<uint32_t>(current_)) continue; // a longer entry superseded since
        ++done;
        if (needed_[static_cast<size_t>(cell)] == mark && --neededLeft_ == 0) stopAt_ = current_ + margin_;
        [[maybe_unused]] const int32_t shortfall = kPartial ? shortfalls[cell] : 0;
        auto relax = [&](int k) {
            const int n = cell + offsets[static_cast<size_t>(k)];
            const uint32_t nd = d + static_cast<uint32_t>(NavGrid::kSteps[k].cost);
            if (nd >= reached(n)) return;
            distance[n] = base + nd;
            from[n] = static_cast<uint8_t>(k);
            if constexpr (kPartial) shortfalls[n] = shortfall;
            // Into the bucket of nd, found from current_'s (nd is current_ plus a step's cost).
            static_assert(kMaxStep < kBuckets);
            const size_t to = slot + static_cast<size_t>(NavGrid::kSteps[k].cost);
            buckets_[to >= kBuckets ? to - kBuckets : to].push_back(n);
            ++queued_;
        };
        const uint32_t links = grid.Links(cell);
        if (links == 0xff) {
            // Open ground, most of any map: the eight steps in their order, unrolled.
            relax(0), relax(1), relax(2), relax(3), relax(4), relax(5), relax(6), relax(7);
        } else {
            for (uint32_t bits = links; bits; bits &= bits - 1)
                relax(std::countr_zero(bits));
        }
    }
    return done;
}

void FlowField::SeedCutOffParts(const NavGrid& grid) {
    // Each cut-off part that an agent stands in starts its own sweep from its cell nearest to the
    // target, at that cell's straight-line distance (the lowest cell of equals).
    std::vector<std::pair<float, int32_t>> best(partNeeded_.size(), {kInfinity, -1});
    auto consider = [&](int cell) {
        const int32_t part = grid.Part(cell);
        if (part < 0 || !partNeeded_[static_cast<size_t>(part)]) return;
        const std::pair<float, int32_t> here{Vector2::Distance(grid.Center(cell), work_.target), cell};
        if (here < best[static_cast<size_t>(part)]) best[static_cast<size_t>(part)] = here;
    };
    // Squares of cells round the target's cell, growing until no cell further out can be nearer than
    // what each part has: beyond ring r every cell lies at least r + 0.5 cells from the target (a
    // hair less is asked, for rounding).
    const int width = grid.Width(), depth = grid.Depth();
    const int origin = grid.CellOf(work_.target.x, work_.target.y);
    if (origin < 0) {
        for (int cell = 0; cell < grid.CellCount(); ++cell)
            consider(cell);
    } else {
        const int cx = origin % width, cz = origin / width;
        const int lastRing = std::max(std::max(cx, width - 1 - cx), std::max(cz, depth - 1 - cz));
        for (int r = 0; r <= lastRing; ++r) {
            const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, width - 1);
            for (int side = 0; side < (r == 0 ? 1 : 2); ++side) {
                const int z = side == 0 ? cz - r : cz + r;
                if (z < 0 || z >= depth) continue;
                for (int x = x0; x <= x1; ++x)
                    consider(z * width + x);
            }
            for (int z = std::max(cz - r + 1, 0); z <= std::min(cz + r - 1, depth - 1); ++z) {
                if (cx - r >= 0) consider(z * width + cx - r);
                if (cx + r < width) consider(z * width + cx + r);
            }
            const float reach = (static_cast<float>(r) + 0.49f) * grid.CellSize();
            bool settled = true;
            for (size_t part = 0; part < best.size() && settled; ++part)
                settled = !partNeeded_[part] || best[part].first < reach;
            if (settled) break;
        }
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

int FlowField::Advance(const NavGrid& grid, int budget) {
    int used = 0;
    while (phase_ != Phase::Idle && used < budget) {
        used +=
            phase_ == Phase::Main ? Expand<false>(grid, budget - used) : Expand<true>(grid, budget - used);
        const bool swept = current_ > stopAt_ || (queued_ == 0 && nextSeed_ >= seeds_.size());
        if (!swept) continue;
        if (phase_ == Phase::Main && cutOffNeeded_ > 0) {
            Seal();
            work_.cutOffBase = work_.end;
            SeedCutOffParts(grid);
            phase_ = Phase::Partial;
            continue;
        }
        Seal();
        std::swap(map_, work_);
        ++serial_;
        phase_ = Phase::Idle;
        ready_ = true;
    }
    return used;
}

} // namespace engine
