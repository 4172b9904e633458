#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace engine;

namespace {

NavBuildInput OpenField() {
    NavBuildInput in;
    in.areaMin = {-20, -20};
    in.areaMax = {20, 20};
    return in;
}

class NavObstacleFixture : public testing_support::SceneFixture {
protected:
    NavWorld& World() { return scene().Service<NavWorld>(); }

    // A wall 2 × 12 m across the straight line from (-10, 0, 0) to (10, 0, 0).
    NavObstacle& Wall(GameObject& go) {
        go.transform().SetPosition({0, 0, 0});
        auto& ob = go.AddComponent<NavObstacle>();
        ob.center = {0, 1, 0};
        ob.size = {2, 2, 12};
        return ob;
    }
    float CrossingLength() {
        World().FlushObstacles();
        NavPath path;
        EXPECT_TRUE(World().CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
        return path.Length();
    }
};

TEST_F(NavObstacleFixture, CarvesWhileItsObjectIsActiveAndEnabled) {
    World().Build(OpenField());
    GameObject& building = Create("building");
    NavObstacle& ob = Wall(building);
    EXPECT_FALSE(ob.isCarving()) << "added at the next navigation step, once its shape is set";
    EXPECT_GT(CrossingLength(), 22.0f);
    EXPECT_TRUE(ob.isCarving());

    building.SetActive(false); // a pooled copy going back
    EXPECT_FALSE(ob.isCarving());
    EXPECT_NEAR(CrossingLength(), 20.0f, 0.5f);

    building.SetActive(true);
    EXPECT_GT(CrossingLength(), 22.0f);

    ob.SetEnabled(false);
    EXPECT_NEAR(CrossingLength(), 20.0f, 0.5f);
    ob.SetEnabled(true);
    EXPECT_GT(CrossingLength(), 22.0f);

    Destroy(building);
    Step();
    EXPECT_NEAR(CrossingLength(), 20.0f, 0.5f);
    EXPECT_EQ(World().Mesh().ObstacleCount(), 0);
}

TEST_F(NavObstacleFixture, AnInactivePreviewDoesNotCarveUntilPlaced) {
    World().Build(OpenField());
    GameObject& preview = Create("preview");
    preview.SetActive(false);
    NavObstacle& ob = Wall(preview);
    EXPECT_FALSE(ob.isCarving());
    EXPECT_NEAR(CrossingLength(), 20.0f, 0.5f);
    preview.SetActive(true);
    EXPECT_GT(CrossingLength(), 22.0f);
    EXPECT_TRUE(ob.isCarving());
}

TEST_F(NavObstacleFixture, EnabledBeforeTheMeshIsBuiltCarvesOnceItIs) {
    NavObstacle& ob = Wall(Create("early"));
    EXPECT_FALSE(ob.isCarving());
    World().Build(OpenField());
    EXPECT_TRUE(ob.isCarving());
    EXPECT_GT(CrossingLength(), 22.0f);
    // A second build carves it again into the new mesh.
    World().Build(OpenField());
    EXPECT_EQ(World().Mesh().ObstacleCount(), 1);
    EXPECT_GT(CrossingLength(), 22.0f);
}

TEST_F(NavObstacleFixture, ShapeFollowsTheObjectsPlaceScaleAndTurn) {
    World().Build(OpenField());
    GameObject& go = Create("tower");
    go.transform().SetPosition({0, 0, 0});
    go.transform().SetLocalScale({3, 1, 3});
    auto& ob = go.AddComponent<NavObstacle>();
    ob.shape = NavObstacleShape::Cylinder;
    ob.radius = 1.0f; // 3 m once scaled
    ob.height = 2.0f;
    World().FlushObstacles();
    NavMeshHit hit;
    EXPECT_FALSE(World().SamplePosition({2.0f, 0, 0}, 0.3f, hit) && hit.position.x > 1.5f &&
                 hit.position.x < 2.5f)
        << "2 m from the axis lies inside the 3 m cylinder";
    EXPECT_GT(CrossingLength(), 20.5f);

    // A long box turned a quarter turn lies along the crossing line instead of across it, and Refresh
    // moves the carving.
    ob.shape = NavObstacleShape::Box;
    ob.size = {0.5f, 2, 4}; // 1.5 × 12 m scaled, along z
    go.transform().SetLocalScale({3, 1, 3});
    ob.center = {0, 1, 0};
    ob.Refresh();
    EXPECT_GT(CrossingLength(), 22.0f);
    go.transform().SetPosition({0, 0, 15}); // out of the way, but not carved anew yet
    EXPECT_GT(CrossingLength(), 22.0f);
    ob.Refresh();
    EXPECT_NEAR(CrossingLength(), 20.0f, 0.5f);
}

TEST_F(NavObstacleFixture, AnAgentWalksAroundABuildingPlacedOnItsWay) {
    World().Build(OpenField());
    GameObject& walker = Create("walker");
    walker.transform().SetPosition({-10, 0, 0});
    NavAgent& agent = walker.AddComponent<NavAgent>();
    agent.SetSpeed(6);
    Step();
    Wall(Create("building"));
    ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
    bool crossedWall = false;
    for (int i = 0; i < 60 * 10 && !(agent.remainingDistance() < 0.2f && !agent.pathPending()); ++i) {
        Step();
        const Vector3 p = walker.transform().position();
        if (std::fabs(p.x) < 1.0f && std::fabs(p.z) < 6.0f) crossedWall = true;
    }
    EXPECT_FALSE(crossedWall);
    EXPECT_NEAR(walker.transform().position().x, 10, 0.5f);
}

// The horde grid closes an added obstacle's footprint at once, turned as the mesh carving turns it,
// before any of its tiles has been rebuilt and read.
TEST_F(NavObstacleFixture, AFreshObstacleIsClosedOnTheGridAtOnce) {
    for (float yaw : {0.0f, 30.0f, 90.0f, 135.0f}) {
        World().Build(OpenField());
        const NavGrid& grid = World().Grid();
        std::vector<bool> before(static_cast<size_t>(grid.CellCount()));
        for (int c = 0; c < grid.CellCount(); ++c)
            before[static_cast<size_t>(c)] = grid.Walkable(c);
        ASSERT_NE(World().AddBoxObstacle({3, 1, 2}, {0.5f, 1, 3}, yaw), 0u);
        ASSERT_FALSE(World().Mesh().ObstaclesUpToDate());
        std::vector<int> closedAtOnce;
        for (int c = 0; c < grid.CellCount(); ++c)
            if (before[static_cast<size_t>(c)] && !grid.Walkable(c)) closedAtOnce.push_back(c);
        World().FlushObstacles();
        int closedByCarving = 0, agreed = 0;
        for (int c = 0; c < grid.CellCount(); ++c)
            closedByCarving += before[static_cast<size_t>(c)] && !grid.Walkable(c);
        for (int c : closedAtOnce)
            agreed += !grid.Walkable(c);
        // The carving closes about (1 + 2 × 0.5) × (6 + 2 × 0.5) m of half-metre cells.
        EXPECT_GT(closedByCarving, 40) << yaw;
        // Closed at once only where the carving closes too (a bar turned the other way would not be),
        // and most of what it closes (the carving's voxels round outward).
        EXPECT_GE(agreed, static_cast<int>(closedAtOnce.size()) * 9 / 10) << yaw;
        EXPECT_GE(agreed, closedByCarving * 7 / 10) << yaw;
    }
}

// A horde running at the spot where a building appears never steps into it, though the building's
// tiles are carved and read over the frames after it came.
TEST_F(NavObstacleFixture, AHordeNeverEntersABuildingPlacedInFrontOfIt) {
    World().Build(OpenField());
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 24; ++i) {
        GameObject& go = Create("creature");
        go.transform().SetPosition({-9.0f + static_cast<float>(i % 4), 0, -3.0f + static_cast<float>(i / 4)});
        agents.push_back(&go.AddComponent<NavAgent>());
        agents.back()->SetSpeed(6);
    }
    const Vector3 target{10, 0, 0};
    auto front = [&] {
        float x = -1e9f;
        for (NavAgent* a : agents)
            x = std::max(x, a->transform().position().x);
        return x;
    };
    // The front rank is half a metre from the building's side when it comes, within the body's width
    // the carving keeps clear.
    for (int i = 0; i < 600 && front() < -1.5f; ++i) {
        for (NavAgent* a : agents)
            a->SetDestination(target);
        Step();
    }
    ASSERT_TRUE(agents[0]->usesSharedField());
    ASSERT_LT(front(), -1.3f);
    Wall(Create("building"));
    int inside = 0;
    for (int i = 0; i < 60 * 10; ++i) {
        for (NavAgent* a : agents)
            a->SetDestination(target);
        Step();
        for (NavAgent* a : agents) {
            const Vector3 p = a->transform().position();
            inside += std::fabs(p.x) < 1.0f && std::fabs(p.z) < 6.0f;
        }
    }
    EXPECT_EQ(inside, 0) << "agent frames inside the building";
    for (NavAgent* a : agents)
        EXPECT_GT(a->transform().position().x, 3.0f) << "round the building to the target";
}

// What a run of the scenario below left after each frame: the mesh's revision and every agent's
// position, bit for bit.
struct RunTrace {
    std::vector<uint64_t> revisions;
    std::vector<float> positions;
};

// Walkers and a horde cross a field while buildings come and go in their way. `workerDelay` runs on
// the worker after each layer it builds; `pause` runs after each frame.
RunTrace RunWithBuildings(const std::function<void()>& workerDelay, const std::function<void()>& pause) {
    Time::Reset();
    Random::Seed(1);
    auto scene = std::make_unique<Scene>("Buildings");
    NavWorld& world = scene->Service<NavWorld>();
    world.Build(OpenField());
    world.SetRebuildDelayForTests(workerDelay);
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 14; ++i) {
        GameObject& go = scene->CreateObject("creature");
        go.transform().SetPosition({-15.0f + static_cast<float>(i % 3), 0, -6.0f + static_cast<float>(i)});
        agents.push_back(&go.AddComponent<NavAgent>());
    }
    RunTrace trace;
    NavObstacleId wall = 0;
    for (int frame = 0; frame < 240; ++frame) {
        for (size_t i = 0; i < agents.size(); ++i)
            // The first ten share a target (a horde), the rest walk their own paths.
            agents[i]->SetDestination(i < 10 ? Vector3{15, 0, 0} : Vector3{15, 0, -12.0f + static_cast<float>(i)});
        if (frame == 10) wall = world.AddBoxObstacle({0, 1, 0}, {0.5f, 1, 7}, 20);
        if (frame == 11) world.AddCylinderObstacle({6, 0, 5}, 1.5f, 2);
        if (frame == 60) world.AddBoxObstacle({8, 1, -3}, {2, 1, 2}, 45);
        if (frame == 100) world.RemoveObstacle(wall);
        scene->Step(1.0f / 60.0f);
        if (pause) pause();
        trace.revisions.push_back(world.Mesh().Revision());
        for (NavAgent* a : agents) {
            const Vector3 p = a->transform().position();
            trace.positions.insert(trace.positions.end(), {p.x, p.y, p.z});
        }
    }
    return trace;
}

// Layers are rebuilt on a worker and swapped in two frames after they were handed over; when the
// worker has not finished, the frame loop builds them itself, a step on the frame between and the rest
// on the swap frame. A run comes out the same, bit for bit, whether the worker is early (its layers are
// used), late (the frame loop's are), or done between the two frames (the frame loop's half-built
// layer is thrown away for the worker's).
TEST(NavObstacleWorker, ARunIsTheSameWhetherTheWorkerIsEarlyOrLate) {
    using namespace std::chrono_literals;
    const RunTrace early = RunWithBuildings({}, [] { std::this_thread::sleep_for(2ms); });
    struct Timing {
        const char* name;
        std::chrono::milliseconds workerDelay, pause;
    };
    for (const Timing& t : {Timing{"late", 8ms, 0ms}, Timing{"between", 3ms, 2ms}}) {
        const RunTrace run = RunWithBuildings([&] { std::this_thread::sleep_for(t.workerDelay); },
                                              [&] { std::this_thread::sleep_for(t.pause); });
        ASSERT_EQ(early.revisions, run.revisions) << t.name;
        ASSERT_EQ(early.positions.size(), run.positions.size()) << t.name;
        EXPECT_EQ(std::memcmp(early.positions.data(), run.positions.data(), early.positions.size() * sizeof(float)),
                  0)
            << "agents moved differently with the worker " << t.name;
    }
    // The first layer is handed over on the frame the wall came, and is in the mesh two frames on.
    EXPECT_EQ(early.revisions[11], early.revisions[9]);
    EXPECT_GT(early.revisions[12], early.revisions[11]);
    // Every change was carved in the end: the wall's layers, the tower's, the block's, the wall's again.
    EXPECT_GE(early.revisions.back() - early.revisions[9], 4u);
}

// An obstacle is carved into every tile layer its bounds reach, however long it is.
TEST_F(NavObstacleFixture, ALongObstacleIsCarvedAlongItsWholeLength) {
    NavBuildInput field;
    field.areaMin = {-30, -30};
    field.areaMax = {30, 30};
    for (float yaw : {0.0f, 45.0f, 90.0f}) {
        World().Build(field);
        // A bar 56 m long through the middle of the field, along x unturned.
        ASSERT_NE(World().AddBoxObstacle({0, 1, 0}, {28, 1, 0.5f}, yaw), 0u);
        World().FlushObstacles();
        const float c = std::cos(yaw * kDeg2Rad), s = std::sin(yaw * kDeg2Rad);
        NavMeshHit hit;
        for (float along = -26; along <= 26; along += 2) {
            // Detour turns a box the other way from the unit circle: a positive yaw takes +x toward -z.
            const Vector3 p{along * c, 0, -along * s};
            EXPECT_FALSE(World().SamplePosition(p, 0.4f, hit)) << "yaw " << yaw << " at " << p.x << ", " << p.z;
        }
        // Off the bar the ground is walkable.
        EXPECT_TRUE(World().SamplePosition({-20 * s, 0, -20 * c}, 0.4f, hit)) << yaw;
    }
}

} // namespace
