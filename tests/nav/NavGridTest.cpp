#include "engine/nav/NavWorld.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The parts of the grid found from scratch: a flood over the steps taken either way.
std::vector<int> FloodedParts(const NavGrid& grid, int& count) {
    std::vector<int> part(static_cast<size_t>(grid.CellCount()), -1);
    count = 0;
    const int width = grid.Width();
    for (int start = 0; start < grid.CellCount(); ++start) {
        if (!grid.Walkable(start) || part[static_cast<size_t>(start)] >= 0) continue;
        std::vector<int> stack{start};
        part[static_cast<size_t>(start)] = count;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int x = cell % width, z = cell / width;
            for (int k = 0; k < 8; ++k) {
                const int nx = x + NavGrid::kSteps[k].dx, nz = z + NavGrid::kSteps[k].dz;
                if (nx < 0 || nz < 0 || nx >= width || nz >= grid.Depth()) continue;
                const int n = nz * width + nx;
                // The neighbour's step back to this cell, found by its offset.
                bool back = false;
                for (uint32_t bits = grid.Links(n); bits; bits &= bits - 1)
                    back = back || n + grid.Offset(std::countr_zero(bits)) == cell;
                if (!(grid.Links(cell) & (1u << k)) && !back) continue;
                if (part[static_cast<size_t>(n)] >= 0) continue;
                part[static_cast<size_t>(n)] = count;
                stack.push_back(n);
            }
        }
        ++count;
    }
    return part;
}

// The grid's numbering splits the cells exactly as the flood does, whatever the numbers.
void ExpectSameParts(const NavGrid& grid, const std::string& when) {
    int count = 0;
    const std::vector<int> flooded = FloodedParts(grid, count);
    std::map<int, int32_t> toGrid;
    std::map<int32_t, int> toFlooded;
    for (int cell = 0; cell < grid.CellCount(); ++cell) {
        const int f = flooded[static_cast<size_t>(cell)];
        const int32_t g = grid.Part(cell);
        if (f < 0) {
            ASSERT_EQ(g, -1) << when << ": cell " << cell << " is not walkable but has a part";
            continue;
        }
        ASSERT_GE(g, 0) << when << ": walkable cell " << cell << " has no part";
        ASSERT_LT(g, grid.PartCount()) << when;
        auto [fi, fNew] = toGrid.emplace(f, g);
        ASSERT_EQ(fi->second, g) << when << ": cell " << cell << " split from its part";
        auto [gi, gNew] = toFlooded.emplace(g, f);
        ASSERT_EQ(gi->second, f) << when << ": cell " << cell << " joined to a part it is cut off from";
    }
    EXPECT_EQ(static_cast<int>(toGrid.size()), count) << when;
}

class NavGridFixture : public testing_support::SceneFixture {
protected:
    NavWorld& World() { return scene().Service<NavWorld>(); }
    // A field of 2h × 2h m, wider than the tiles that an obstacle change re-reads, with a low step
    // in one corner, so that some steps between cells are cliffs.
    void BuildField(float h) {
        NavBuildInput in;
        in.areaMin = {-h, -h};
        in.areaMax = {h, h};
        in.boxes.push_back({{h - 8, 0.25f, h - 8}, {4, 0.55f, 4}, Quaternion::Identity()});
        World().Build(in);
    }
    // The number of parts the flood finds now.
    int Parts() {
        int count = 0;
        FloodedParts(World().Grid(), count);
        return count;
    }
};

struct Wall {
    Vector3 center, half;
    float yaw;
};

// Walls that close a pen, then a line of walls across the whole field (a wall carves only the tiles near
// it, so a long one is made of pieces), taken away in another order: parts split off (a small one and a
// half of the field reaching beyond the re-read tiles), join again, and the pen is split in two.
TEST_F(NavGridFixture, PensAndWallsSplitAndJoinParts) {
    BuildField(50);
    std::vector<Wall> walls = {
        {{0, 1, -16}, {4.5f, 1, 0.3f}, 0},
        {{0, 1, -24}, {4.5f, 1, 0.3f}, 0},
        {{-4, 1, -20}, {0.3f, 1, 4.5f}, 0},
        {{4, 1, -20}, {0.3f, 1, 4.5f}, 0},
    };
    constexpr size_t kPen = 4;
    for (float z = -46; z <= 50; z += 12)
        walls.push_back({{0, 1, z}, {0.3f, 1, 6.5f}, 0});
    std::vector<NavObstacleId> ids;
    std::vector<int> parts{Parts()};
    for (size_t i = 0; i < walls.size(); ++i) {
        ids.push_back(World().AddBoxObstacle(walls[i].center, walls[i].half, walls[i].yaw));
        ASSERT_NE(ids.back(), 0u);
        World().FlushObstacles();
        ExpectSameParts(World().Grid(), "after wall " + std::to_string(i));
        parts.push_back(Parts());
    }
    // The closed pen is its own part; the line across cuts the field and the pen each in two.
    EXPECT_EQ(parts[kPen], parts[0] + 1);
    EXPECT_EQ(parts.back(), parts[kPen] + 2);
    std::vector<size_t> order{kPen + 4, kPen + 2, 0, kPen, 2, 1, 3};
    for (size_t i = kPen; i < walls.size(); ++i)
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    for (size_t i : order) {
        ASSERT_TRUE(World().RemoveObstacle(ids[i]));
        World().FlushObstacles();
        ExpectSameParts(World().Grid(), "after taking wall " + std::to_string(i) + " away");
    }
    EXPECT_EQ(Parts(), parts[0]);
}

// Random walls and blocks placed and taken away, one change carved at a time and several at once; the
// numbering after each is checked against a flood from scratch.
class RandomObstacles : public NavGridFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomObstacles, NumberingMatchesAFreshFlood) {
    BuildField(30);
    std::mt19937 rng(GetParam());
    std::uniform_real_distribution<float> spot(-31, 31), thin(0.2f, 0.6f), length(1, 18), turn(0, 180);
    std::uniform_int_distribution<int> batch(1, 3);
    std::vector<NavObstacleId> placed;
    int before = Parts();
    bool split = false, joined = false;
    for (int step = 0; step < 40; ++step) {
        for (int n = batch(rng); n > 0; --n) {
            const bool remove = !placed.empty() && (placed.size() >= 12 || rng() % 3 == 0);
            if (remove) {
                const size_t k = rng() % placed.size();
                ASSERT_TRUE(World().RemoveObstacle(placed[k]));
                placed.erase(placed.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                const bool block = rng() % 4 == 0;
                const Vector3 half = block ? Vector3{length(rng) * 0.4f, 1, length(rng) * 0.4f}
                                           : Vector3{thin(rng), 1, length(rng)};
                const NavObstacleId id = World().AddBoxObstacle({spot(rng), 1, spot(rng)}, half, turn(rng));
                ASSERT_NE(id, 0u);
                placed.push_back(id);
            }
        }
        World().FlushObstacles();
        ExpectSameParts(World().Grid(),
                        "seed " + std::to_string(GetParam()) + " step " + std::to_string(step));
        if (HasFatalFailure()) return;
        const int now = Parts();
        split = split || now > before;
        joined = joined || now < before;
        before = now;
    }
    // The walls did cut the field into pieces, and pieces came together again.
    EXPECT_TRUE(split);
    EXPECT_TRUE(joined);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomObstacles, ::testing::Values(1u, 2u, 3u, 5u, 8u, 13u));

} // namespace
