#include "engine/nav/FlowField.h"
#include "engine/nav/NavWorld.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <queue>
#include <vector>

using namespace engine;

namespace {

// A 40 × 40 m field with a wall, a turned block and a closed pen at (10, 10).
NavBuildInput FieldWithPen() {
    NavBuildInput in;
    in.areaMin = {-20, -20};
    in.areaMax = {20, 20};
    in.boxes.push_back({{0, 1, 0}, {0.5f, 2.0f, 8.0f}, Quaternion::Identity()});
    in.boxes.push_back({{-8, 1, -8}, {2.0f, 2.0f, 1.0f}, Quaternion::AngleAxis(35, Vector3::Up())});
    for (const auto& [center, half] : {std::pair<Vector3, Vector3>{{10, 1, 6}, {4.5f, 2, 0.5f}},
                                       {{10, 1, 14}, {4.5f, 2, 0.5f}},
                                       {{6, 1, 10}, {0.5f, 2, 4.5f}},
                                       {{14, 1, 10}, {0.5f, 2, 4.5f}}})
        in.boxes.push_back({center, half, Quaternion::Identity()});
    return in;
}

// Distances from `target` over the grid's steps, by a plain Dijkstra.
std::vector<int32_t> Dijkstra(const NavGrid& grid, int target) {
    std::vector<int32_t> d(static_cast<size_t>(grid.CellCount()), FlowField::kUnreached);
    using Entry = std::pair<int32_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    d[static_cast<size_t>(target)] = 0;
    open.push({0, target});
    while (!open.empty()) {
        const auto [dist, cell] = open.top();
        open.pop();
        if (dist != d[static_cast<size_t>(cell)]) continue;
        for (uint32_t bits = grid.Links(cell); bits; bits &= bits - 1) {
            const int k = std::countr_zero(bits);
            const int n = cell + grid.Offset(k);
            const int32_t nd = dist + NavGrid::kSteps[k].cost;
            if (nd < d[static_cast<size_t>(n)]) {
                d[static_cast<size_t>(n)] = nd;
                open.push({nd, n});
            }
        }
    }
    return d;
}

class FlowFieldFixture : public testing_support::SceneFixture {};

TEST_F(FlowFieldFixture, MapHoldsShortestDistancesAndStepsDownThem) {
    NavWorld& world = scene().Service<NavWorld>();
    world.Build(FieldWithPen());
    const NavGrid& grid = world.Grid();
    std::vector<int> everyCell;
    for (int c = 0; c < grid.CellCount(); ++c)
        if (grid.Walkable(c)) everyCell.push_back(c);
    FlowField field;
    field.Prepare(grid);
    // Toward targets one after another: the third map is made over the cells the first one reached.
    for (const Vector2 target : {Vector2{-15, 12}, Vector2{17, -16}, Vector2{-3, -18}}) {
        field.Begin(grid, target, everyCell, 2.0f);
        while (field.Computing())
            field.Advance(grid, 500);
        ASSERT_TRUE(field.Ready());
        const int origin = grid.CellOf(target.x, target.y);
        ASSERT_TRUE(grid.Walkable(origin));
        const std::vector<int32_t> expected = Dijkstra(grid, origin);
        int main = 0, cutOff = 0;
        for (int c : everyCell) {
            if (grid.Part(c) != grid.Part(origin)) {
                // The pen's cells lead to its own cell nearest the target.
                ASSERT_NE(field.Distance(c), FlowField::kUnreached) << "cell " << c;
                EXPECT_GT(field.Shortfall(c), 0) << "cell " << c;
                int end = c;
                for (int n = field.Next(end); n >= 0; n = field.Next(end))
                    end = n;
                EXPECT_EQ(grid.Part(end), grid.Part(c));
                EXPECT_EQ(field.Distance(end), field.Shortfall(c));
                ++cutOff;
                continue;
            }
            ++main;
            ASSERT_EQ(field.Distance(c), expected[static_cast<size_t>(c)]) << "cell " << c;
            EXPECT_EQ(field.Shortfall(c), 0);
            const int next = field.Next(c);
            if (c == origin) {
                EXPECT_EQ(next, -1);
                continue;
            }
            // One step back toward the target, by a link out of the next cell, paying its cost.
            ASSERT_GE(next, 0) << "cell " << c;
            bool linked = false;
            for (uint32_t bits = grid.Links(next); bits; bits &= bits - 1) {
                const int k = std::countr_zero(bits);
                linked = linked || (next + grid.Offset(k) == c &&
                                    field.Distance(next) + NavGrid::kSteps[k].cost == field.Distance(c));
            }
            EXPECT_TRUE(linked) << "cell " << c << " steps to " << next;
        }
        EXPECT_GT(main, 4000);
        EXPECT_GT(cutOff, 50);
    }
}

// Maps made one after another in the same buffers read exactly as maps made in fresh ones, whether
// the earlier map reached farther than the new one or less far, and across the stamps' wrap (the
// ceiling is lowered so that it comes every few maps).
TEST_F(FlowFieldFixture, ReusedBuffersReadAsFreshOnes) {
    NavWorld& world = scene().Service<NavWorld>();
    world.Build(FieldWithPen());
    const NavGrid& grid = world.Grid();
    std::vector<int> everyCell;
    for (int c = 0; c < grid.CellCount(); ++c)
        if (grid.Walkable(c)) everyCell.push_back(c);
    auto cellAt = [&](float x, float z) { return std::vector<int>{grid.CellOf(x, z)}; };
    struct Case {
        Vector2 target;
        std::vector<int> needed;
        float margin;
    };
    const std::vector<Case> cases = {
        {{-15, 12}, everyCell, 2.0f},
        {{-14, 12}, cellAt(-12, 12), 1.0f}, // a short sweep over the full one
        {{17, -16}, cellAt(10, 10), 3.0f},  // an agent in the pen, its part swept alone
        {{10, 10}, everyCell, 2.0f},        // toward the pen: everything outside is cut off
        {{-3, -18}, {}, 4.0f},              // no agent: the margin alone
        {{5, 18}, everyCell, 2.0f},
        {{-15, 12}, cellAt(-15, 10), 0.5f},
        {{17, -16}, everyCell, 2.0f},
    };
    FlowField reused(1000);
    reused.Prepare(grid);
    int unreachedSeen = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        FlowField fresh;
        fresh.Prepare(grid);
        for (FlowField* f : {&reused, &fresh}) {
            f->Begin(grid, c.target, c.needed, c.margin);
            while (f->Computing())
                f->Advance(grid, 300);
        }
        for (int cell : everyCell) {
            ASSERT_EQ(reused.Distance(cell), fresh.Distance(cell)) << "map " << i << " cell " << cell;
            if (fresh.Distance(cell) == FlowField::kUnreached) {
                ++unreachedSeen;
                continue;
            }
            ASSERT_EQ(reused.Shortfall(cell), fresh.Shortfall(cell)) << "map " << i << " cell " << cell;
            ASSERT_EQ(reused.Next(cell), fresh.Next(cell)) << "map " << i << " cell " << cell;
        }
    }
    EXPECT_GT(unreachedSeen, 1000);
}

} // namespace
