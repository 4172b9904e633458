/*
 * Drives the navigation world and its agents through a test scene: path queries, obstacles added
 * and removed, point sampling, single walkers, and hordes that share one map. The tests build a
 * mesh on a small field through the scene's NavWorld service, then step the scene and read
 * positions, path states and counts back. A new obstacle affects queries only once it has been
 * flushed or enough frames have passed, and a destination becomes a path only during a step, so
 * the order of calls is itself part of what is checked. Distances are compared with margins wide
 * enough for the mesh's rounding and the agent's body.
 */
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace engine;

namespace {

// A 40 × 40 m flat field with one static wall across x = 0, from z = -8 to z = 8.
NavBuildInput FieldWithWall() {
    NavBuildInput in;
    in.areaMin = {-20, -20};
    in.areaMax = {20, 20};
    // A box is given as centre, half extents and turn: half extents of 0.5, 2 and 8 about y = 1
    // make a wall 1 m thick and 16 m long that stands from y = -1 to y = 3, so it cuts the ground
    // rather than resting on it.
    in.boxes.push_back({{0, 1, 0}, {0.5f, 2.0f, 8.0f}, Quaternion::Identity()});
    return in;
}

// With no boxes and no height function the ground is flat and empty, so the crossing from x = -10
// to x = 10 measures 20 m. The tests use that as the baseline a detour is compared with.
NavBuildInput OpenField() {
    NavBuildInput in;
    in.areaMin = {-20, -20};
    in.areaMax = {20, 20};
    return in;
}

// The margin widens the wall across its thickness only: with 0.3 a point counts as inside at |x| <
// 0.8. The ends stay at |z| = 8, so an agent rounding the corner just beyond them is not taken for
// one that went through.
bool InsideWall(Vector3 p, float margin = 0.3f) {
    return std::fabs(p.x) < 0.5f + margin && std::fabs(p.z) < 8.0f;
}

class NavFixture : public testing_support::SceneFixture {
protected:
    NavWorld& World() { return scene().Service<NavWorld>(); }
    // The object is placed before the component is added, because the agent looks for its place on
    // the mesh as soon as it is added: tests read isOnNavMesh straight after this call, with no
    // step between.
    NavAgent& SpawnAgent(Vector3 at, const std::string& name = "agent") {
        GameObject& go = Create(name);
        go.transform().SetPosition(at);
        return go.AddComponent<NavAgent>();
    }
};

TEST_F(NavFixture, PathGoesAroundAStaticWall) {
    World().Build(FieldWithWall());
    NavPath path;
    ASSERT_TRUE(World().CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // A straight way has two corners, its start and its end; a third proves that the path turns
    // somewhere.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -10, 0.3f);
    EXPECT_NEAR(path.corners.back().x, 10, 0.3f);
    // Around the end of the wall: two legs of about sqrt(10² + 8.5²) each.
    EXPECT_GT(path.Length(), 25.0f);
    // Two legs of sqrt(10² + 8.5²) = 13.1 m make 26.2 m. The lower bound rules out a cut through
    // the wall, the upper one a needless detour.
    EXPECT_LT(path.Length(), 30.0f);
    for (size_t i = 1; i < path.corners.size(); ++i) {
        // Twenty samples a segment put the points on a 13 m leg about 0.65 m apart, closer than
        // the 1.6 m band tested for, so a crossing cannot slip between two of them.
        for (float t = 0; t <= 1; t += 0.05f) {
            Vector3 p = Vector3::Lerp(path.corners[i - 1], path.corners[i], t);
            EXPECT_FALSE(InsideWall(p, 0.3f))
                << "segment " << i << " crosses the wall at " << p.x << ", " << p.z;
        }
    }
}

TEST_F(NavFixture, PathFromOffTheMeshIsInvalid) {
    World().Build(FieldWithWall());
    NavPath path;
    // A leftover corner shows that a failed query empties the caller's path instead of leaving an
    // old route in it.
    path.corners.push_back({1, 2, 3});
    EXPECT_FALSE(World().CalculatePath({-10, 50, 0}, {10, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
    // The query above fails on its start, 50 m over the ground; this one fails on its goal, 60 m
    // below it.
    EXPECT_FALSE(World().CalculatePath({-10, 0, 0}, {10, -60, 0}, path));
}

TEST_F(NavFixture, ObstacleAddedLaterForcesALongerPathThenNone) {
    World().Build(OpenField());
    NavPath path;
    ASSERT_TRUE(World().CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.Length(), 20.0f, 0.5f);

    NavObstacleId wall = World().AddBoxObstacle({0, 1, 0}, {1, 2, 6});
    // Zero is the id of a refused obstacle, so a caller has to test for it before keeping the id.
    ASSERT_NE(wall, 0u);
    // Not carved until the tiles are rebuilt.
    ASSERT_TRUE(World().CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
    EXPECT_NEAR(path.Length(), 20.0f, 0.5f);
    World().FlushObstacles();
    ASSERT_TRUE(World().CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // Even touching the bare box corners at (±1, 6), the way round is 10.8 + 2 + 10.8 = 23.6 m;
    // the body's radius only adds to that.
    EXPECT_GT(path.Length(), 22.0f);

    // Walled in on all four sides: the goal cannot be reached, the path ends at the nearest point.
    NavObstacleId ring[] = {
        World().AddBoxObstacle({10, 1, 4}, {4, 2, 0.5f}), World().AddBoxObstacle({10, 1, -4}, {4, 2, 0.5f}),
        World().AddBoxObstacle({14, 1, 0}, {0.5f, 2, 4}), World().AddBoxObstacle({6, 1, 0}, {0.5f, 2, 4})};
    for (NavObstacleId id : ring)
        ASSERT_NE(id, 0u);
    World().FlushObstacles();
    // A goal that cannot be reached still returns true, with the status Partial. Callers that need
    // to arrive must read the status and not only the result.
    ASSERT_TRUE(World().CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    // The ring's outer faces lie 4.5 m from the goal on all four sides, so a path that ends
    // outside it stays well over 3 m away.
    EXPECT_GT(Vector3::Distance(path.corners.back(), {10, 0, 0}), 3.0f);

    for (NavObstacleId id : ring)
        EXPECT_TRUE(World().RemoveObstacle(id));
    EXPECT_TRUE(World().RemoveObstacle(wall));
    // Removing an id a second time is refused and does no harm, so the false result tells a caller
    // that the obstacle was already gone.
    EXPECT_FALSE(World().RemoveObstacle(wall));
    World().FlushObstacles();
    ASSERT_TRUE(World().CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.Length(), 20.0f, 0.5f);
}

TEST_F(NavFixture, ObstaclesAreCarvedOverTheFollowingFrames) {
    World().Build(OpenField());
    NavMeshHit hit;
    ASSERT_TRUE(World().SamplePosition({-15, 0, -15}, 1, hit));
    // The mesh surface need not lie exactly at y = 0. Sampling at its own height leaves the short
    // reaches below to measure sideways distance alone.
    const float meshY = hit.position.y;
    World().AddCylinderObstacle({0, 0, 0}, 3, 2);
    EXPECT_TRUE(World().SamplePosition({0, meshY, 0}, 0.5f, hit));
    // Four tiles, each rebuilt on the worker and swapped in two frames after it was handed over, with a
    // frame of grid reading between.
    Step(10);
    EXPECT_FALSE(World().SamplePosition({0, meshY, 0}, 0.5f, hit));
    // The body of an agent keeps its radius off the obstacle's edge too.
    EXPECT_FALSE(World().SamplePosition({3.2f, meshY, 0}, 0.1f, hit));
    // The obstacle's 3 m and the body's 0.5 m close the ground out to about 3.5 m. The sample at
    // 3.2 m reaches 3.3 m at most and finds nothing, while the one at 4.2 m lies beyond the edge
    // with room for the mesh's rounding.
    EXPECT_TRUE(World().SamplePosition({4.2f, meshY, 0}, 0.1f, hit));
}

TEST_F(NavFixture, ManyObstaclesAddedAtOnceAreAllCarved) {
    World().Build(OpenField());
    // The posts form a 10 × 10 grid at 4 m spacing from -18 to 18: i = 37 gives column 7 and row
    // 3, so x = -18 + 28 = 10 and z = -18 + 12 = -6. Neighbouring posts leave walkable ground
    // between them.
    std::vector<NavObstacleId> ids;
    // More than the tile cache takes between two updates.
    for (int i = 0; i < 100; ++i)
        ids.push_back(World().AddCylinderObstacle(
            {-18.0f + static_cast<float>(i % 10) * 4, 0, -18.0f + static_cast<float>(i / 10) * 4}, 0.5f, 2));
    for (NavObstacleId id : ids)
        EXPECT_NE(id, 0u);
    World().FlushObstacles();
    EXPECT_EQ(World().Mesh().ObstacleCount(), 100);
    NavMeshHit hit;
    // Steps of 9 check twelve posts, from 0 to 99: the four corners of the grid and the diagonal
    // between two of them. Both early and late additions are covered that way.
    for (int i = 0; i < 100; i += 9) {
        Vector3 c{-18.0f + static_cast<float>(i % 10) * 4, 0, -18.0f + static_cast<float>(i / 10) * 4};
        EXPECT_FALSE(World().SamplePosition(c, 0.5f, hit)) << i;
    }
}

TEST_F(NavFixture, ObstaclesBeyondTheLimitOrOfNoSizeAreRefused) {
    NavBuildSettings settings;
    settings.maxObstacles = 3;
    World().Build(OpenField(), settings);
    // A half height of zero and a negative radius are refused before they use up a place: the
    // three good cylinders that follow still fit under the limit of 3, and only the fourth is
    // turned away.
    EXPECT_EQ(World().AddBoxObstacle({0, 1, 0}, {1, 0, 1}), 0u);
    EXPECT_EQ(World().AddCylinderObstacle({0, 0, 0}, -1, 2), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(World().AddCylinderObstacle({static_cast<float>(i) * 5, 0, 0}, 1, 2), 0u);
    EXPECT_EQ(World().AddCylinderObstacle({0, 0, 10}, 1, 2), 0u);
    EXPECT_FALSE(World().RemoveObstacle(12345));
}

// The yaw is in degrees. A half turn brings the bar back onto itself and a quarter turn either way
// lays it along z, so the four cases come down to two expected outcomes.
struct YawCase {
    float yaw;
    bool blocksPathAlongX;
};

class RotatedObstacle : public NavFixture, public ::testing::WithParamInterface<YawCase> {};

TEST_P(RotatedObstacle, TurnsWithItsYaw) {
    World().Build(OpenField());
    // A long thin bar: along X unturned, along Z when turned a quarter.
    World().AddBoxObstacle({0, 1, 0}, {8, 2, 0.4f}, GetParam().yaw);
    World().FlushObstacles();
    NavPath path;
    // The query runs along z = 2, clear of the unturned bar, which reaches only 0.4 m to either
    // side of z = 0, and so measures 6 m. Turned a quarter, the bar spans z = -8 to 8 across the
    // line, and the way round its nearer end is about 14 m.
    ASSERT_TRUE(World().CalculatePath({-3, 0, 2}, {3, 0, 2}, path));
    if (GetParam().blocksPathAlongX)
        EXPECT_GT(path.Length(), 8.0f);
    else
        EXPECT_NEAR(path.Length(), 6.0f, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Yaws, RotatedObstacle,
                         ::testing::Values(YawCase{0, false}, YawCase{90, true}, YawCase{-90, true},
                                           YawCase{180, false}));

TEST_F(NavFixture, SamplePositionFindsTheNearestPointWithinTheDistance) {
    World().Build(FieldWithWall());
    struct Case {
        Vector3 query;
        float maxDistance;
        bool hit;
    };
    // The wall's half thickness and the body's radius close about 1 m on each side of x = 0. From
    // the wall's centre a reach of 0.5 m therefore finds nothing, and one of 2 m finds the ground
    // beside it.
    const Case cases[] = {
        {{5, 1, 5}, 2, true},     // above the ground
        {{5, 500, 5}, 2, false},  // far above
        {{0, 0, 0}, 0.5f, false}, // inside the wall
        {{0, 0, 0}, 2.0f, true},  // beside it, within reach
        {{30, 0, 0}, 5, false},   // off the level
        {{5, 0, 5}, -1, false},   // no distance
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(World().SamplePosition(c.query, c.maxDistance, hit), c.hit)
            << c.query.x << ", " << c.query.y;
        // The flag in the result has to agree with the returned value on a miss too, so code that
        // keeps only the result can rely on it.
        EXPECT_EQ(hit.hit, c.hit);
        if (c.hit) {
            EXPECT_LE(hit.distance, c.maxDistance);
            // The distance is measured in space, height included: a query 1 m above the ground
            // spends about 1 m of its reach on the way down.
            EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, c.query), 1e-4f);
        }
    }
}

TEST_F(NavFixture, WarpFarFromTheMeshFailsAndLeavesTheAgent) {
    World().Build(FieldWithWall());
    NavAgent& agent = SpawnAgent({-5, 0, 0});
    ASSERT_TRUE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.Warp({-5, 40, 0}));
    EXPECT_FALSE(agent.Warp({100, 0, 0}));
    // The two refused warps wrote nothing to the transform, so a caller may try a far point
    // without saving the agent's place first.
    EXPECT_EQ(agent.transform().position(), (Vector3{-5, 0, 0}));
    // A point 0.6 m above the ground is near enough to be accepted, and the agent is set down on
    // the mesh rather than left at the height asked for.
    EXPECT_TRUE(agent.Warp({5, 0.6f, 5}));
    EXPECT_NEAR(agent.transform().position().x, 5, 1e-3f);
    EXPECT_NEAR(agent.transform().position().y, 0, 0.3f);
}

TEST_F(NavFixture, WarpWorksOnAnInactiveAgentAndEnablingKeepsThePlace) {
    World().Build(FieldWithWall());
    NavAgent& agent = SpawnAgent({-5, 0, 0});
    agent.gameObject().SetActive(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.Warp({5, 300, 5}));
    // An inactive agent is not on the mesh, yet Warp still checks the point against it, refusing
    // the one 300 m up and accepting this one. Pooled objects can so be placed before they are
    // switched on.
    EXPECT_TRUE(agent.Warp({6, 0.5f, -6}));
    // Enabling takes the agent up where the warp left it, not where it stood when it was switched
    // off.
    agent.gameObject().SetActive(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.transform().position().x, 6, 1e-3f);
    EXPECT_NEAR(agent.transform().position().z, -6, 1e-3f);
}

TEST_F(NavFixture, AgentsWaitingBeforeTheMeshIsBuiltArePutOnIt) {
    NavAgent& agent = SpawnAgent({-5, 1, 3});
    // With no mesh to place anything on, both calls return false rather than being kept for later;
    // the destination has to be asked for again after the build.
    EXPECT_FALSE(agent.Warp({0, 0, 0}));
    EXPECT_FALSE(agent.SetDestination({1, 0, 1}));
    EXPECT_FALSE(agent.isOnNavMesh());
    World().Build(FieldWithWall());
    // Build itself puts waiting agents on the mesh: no step runs between it and these checks, and
    // the agent spawned at y = 1 is already down on the ground.
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.transform().position().y, 0, 0.05f);
    NavPath path;
    ASSERT_TRUE(agent.CalculatePath({5, 0, 3}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_TRUE(agent.SetDestination({5, 0, 3}));
}

TEST_F(NavFixture, AgentWalksAroundTheWallToItsDestination) {
    World().Build(FieldWithWall());
    NavAgent& agent = SpawnAgent({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    bool crossed = false;
    // A remaining distance of zero can also mean that there is no path, so hasPath is asked first;
    // otherwise a lost path would end the loop as if the agent had arrived. The step limit keeps a
    // stuck agent from hanging the test.
    for (int i = 0; i < 60 * 20 && !(agent.hasPath() && agent.remainingDistance() < 0.05f); ++i) {
        Step();
        crossed = crossed || InsideWall(agent.transform().position(), 0.2f);
    }
    EXPECT_FALSE(crossed);
    EXPECT_LT(Vector3::Distance(agent.transform().position(), {6, 0, 0}), 0.1f);
    EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
    // A further second of running shows that the agent rests at its goal and neither overshoots
    // nor circles it.
    RunFor(1.0f);
    EXPECT_LT(agent.velocity().Magnitude(), 0.05f);
    EXPECT_LT(Vector3::Distance(agent.transform().position(), {6, 0, 0}), 0.1f);
}

TEST_F(NavFixture, AgentStopsAtItsStoppingDistanceFacingItsWay) {
    World().Build(OpenField());
    NavAgent& agent = SpawnAgent({0, 0, 0});
    agent.SetStoppingDistance(2);
    agent.SetAngularSpeed(720);
    ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
    RunFor(6);
    // The agent halts 2 m short of x = 10, at x = 8, and the remaining distance still reads 2
    // rather than dropping to zero. Code waiting for arrival must compare it with the stopping
    // distance.
    EXPECT_NEAR(agent.transform().position().x, 8, 0.15f);
    EXPECT_NEAR(agent.remainingDistance(), 2, 0.15f);
    // Turned to face +X, the way it walked.
    EXPECT_NEAR(agent.transform().forward().x, 1, 0.05f);
}

TEST_F(NavFixture, StoppedAgentKeepsItsPathButDoesNotMove) {
    World().Build(OpenField());
    NavAgent& agent = SpawnAgent({0, 0, 0});
    agent.SetStopped(true);
    // Being stopped holds back only the movement: the destination is accepted and its path planned
    // meanwhile. Clearing the flag below sets the agent walking without a new request.
    ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
    RunFor(1);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.transform().position().x, 0, 1e-3f);
    agent.SetStopped(false);
    RunFor(1);
    EXPECT_GT(agent.transform().position().x, 1.0f);
}

TEST_F(NavFixture, RemainingDistanceIsInfiniteWhilePendingAndZeroWithoutAPath) {
    World().Build(FieldWithWall());
    NavAgent& agent = SpawnAgent({-6, 0, 0});
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_FALSE(agent.hasPath());

    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    // SetDestination only queues the request, and the next step plans it. Until then the distance
    // is infinite, so that a check such as "closer than 1 m" cannot pass before the path is known.
    EXPECT_TRUE(agent.pathPending());
    EXPECT_TRUE(std::isinf(agent.remainingDistance()));
    Step();
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    NavPath path;
    ASSERT_TRUE(World().CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    // Along the path around the wall, not straight through it.
    EXPECT_NEAR(agent.remainingDistance(), path.Length(), 0.5f);
    // The straight line is 12 m and runs through the wall; the way round its end is about 20 m, so
    // anything near 12 would mean the distance ignored the path.
    EXPECT_GT(agent.remainingDistance(), 14.0f);

    // Asking again for the same point keeps the path.
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    // Game code may therefore repeat an unchanged destination each frame, as the horde tests below
    // do, without setting the agent back to pending.
    EXPECT_FALSE(agent.pathPending());

    agent.ResetPath();
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    // A destination nowhere near the mesh is refused and leaves no path.
    EXPECT_FALSE(agent.SetDestination({6, -50, 0}));
    EXPECT_FALSE(agent.pathPending());
}

TEST_F(NavFixture, ManyAgentsChasingOnePointShareAMapAndDoNotPileUp) {
    World().Build(FieldWithWall());
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 60; ++i)
        agents.push_back(
            &SpawnAgent({-15.0f + static_cast<float>(i % 6), 0, -10.0f + static_cast<float>(i / 6) * 2}));
    for (NavAgent* a : agents)
        ASSERT_TRUE(a->SetDestination({10, 0, 0}));
    Step();
    // All sixty asked for the same point before one step, and that step gave them a single map
    // between them instead of sixty paths.
    EXPECT_EQ(World().FieldCount(), 1);
    for (NavAgent* a : agents) {
        EXPECT_TRUE(a->usesSharedField());
        EXPECT_FALSE(a->pathPending());
        // The columns start at x = -15 to -10, at least 20 m from the point even in a straight
        // line, and the wall lengthens the way for those behind it.
        EXPECT_GT(a->remainingDistance(), 20.0f);
    }
    bool crossed = false;
    for (int i = 0; i < 60 * 25; ++i) {
        for (NavAgent* a : agents)
            a->SetDestination({10, 0, 0});
        Step();
        for (NavAgent* a : agents)
            crossed = crossed || InsideWall(a->transform().position(), 0.1f);
    }
    EXPECT_FALSE(crossed);
    // Over the whole crowd: the smallest gap between two bodies, the greatest distance from the
    // point and the highest speed. One agent out of line is enough to fail the checks below.
    float nearest = kInfinity, farthest = 0, speed = 0;
    for (size_t i = 0; i < agents.size(); ++i) {
        Vector3 p = agents[i]->transform().position();
        speed = std::max(speed, agents[i]->velocity().Magnitude());
        farthest = std::max(farthest, Vector3::Distance(p, {10, 0, 0}));
        for (size_t j = i + 1; j < agents.size(); ++j)
            nearest = std::min(nearest, Vector3::Distance(p, agents[j]->transform().position()));
    }
    // Gathered round the point, bodies (radius 0.5) barely touching, and come to rest there rather
    // than milling round: 60 bodies fill a disc of about 4.5 m.
    EXPECT_GT(nearest, 0.8f);
    EXPECT_LT(farthest, 9.5f);
    EXPECT_LT(speed, 0.3f);
}

TEST_F(NavFixture, AgentsSentOneByOneToOnePointEndUpSharingAMap) {
    World().Build(FieldWithWall());
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 12; ++i) {
        agents.push_back(&SpawnAgent({-15, 0, -6.0f + static_cast<float>(i)}));
        ASSERT_TRUE(agents.back()->SetDestination({10, 0, 0}));
        Step();
        // An agent that asks alone gets a path of its own on its first step, even the twelfth one
        // heading for the same point. Gathering them onto a shared map happens over the frames
        // that follow.
        EXPECT_FALSE(agents.back()->usesSharedField());
    }
    RunFor(0.5f);
    for (NavAgent* a : agents)
        EXPECT_TRUE(a->usesSharedField());
    EXPECT_EQ(World().FieldCount(), 1);
    // One going elsewhere keeps a path of its own.
    ASSERT_TRUE(agents[0]->SetDestination({-10, 0, 10}));
    Step();
    EXPECT_FALSE(agents[0]->usesSharedField());
    EXPECT_TRUE(agents[0]->hasPath());
}

TEST_F(NavFixture, HordeFollowsAMovingTarget) {
    World().Build(OpenField());
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 20; ++i)
        agents.push_back(
            &SpawnAgent({-15.0f + static_cast<float>(i % 5), 0, -15.0f + static_cast<float>(i / 5)}));
    Vector3 target{0, 0, 0};
    for (int frame = 0; frame < 60 * 12; ++frame) {
        // The target slides along x at 2 m/s for 6 s, reaching 12 at frame 360, and stands still
        // for the remaining 360 frames so that the horde can close up round it.
        target = {std::min(12.0f, static_cast<float>(frame) / 60.0f * 2.0f), 0, 10};
        for (NavAgent* a : agents)
            a->SetDestination(target);
        Step();
    }
    // Started some 30 m off; now crowded round where the target stopped (20 bodies need about 3 m).
    for (NavAgent* a : agents) {
        EXPECT_TRUE(a->usesSharedField());
        EXPECT_LT(Vector3::Distance(a->transform().position(), target), 6.5f);
    }
}

// When a horde's target jumps (a driver stepping out of a vehicle), the map toward the new point is swept
// over a few frames, and the horde walks on along the old map until the new one is done: nobody stops to
// wait, and the whole horde turns on one frame. The sweep takes the frames its share of cells a frame
// needs, a share raised for a large map so that it takes no more than about the frames asked for (judged
// by the map before it).
struct JumpCase {
    int moveFrames, moveBudget;
    int fewestFrames, mostFrames; // before the horde turns toward the new point
};

class TargetJump : public NavFixture, public testing::WithParamInterface<JumpCase> {};

TEST_P(TargetJump, TheHordeFollowsTheOldMapUntilTheNewOneIsDone) {
    const JumpCase c = GetParam();
    World().Build(OpenField());
    World().CrowdSettings().fieldMoveFrames = c.moveFrames;
    World().CrowdSettings().fieldMoveBudget = c.moveBudget;
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 20; ++i)
        agents.push_back(
            &SpawnAgent({-16.0f + static_cast<float>(i % 5), 0, -14.0f + static_cast<float>(i / 5)}));
    const Vector3 before{16, 0, 16}, after{16, 0, -16};
    for (int frame = 0; frame < 30; ++frame) {
        for (NavAgent* a : agents)
            a->SetDestination(before);
        Step();
    }
    for (NavAgent* a : agents)
        ASSERT_TRUE(a->usesSharedField());
    // Which point an agent's remaining distance is measured to: the two lie some 10 m apart for each.
    auto towardAfter = [&](const NavAgent* a) {
        // The field is open, so the distance along the map is close to the straight one. Whichever
        // of the two points gives the better match is the one the agent's current map leads to.
        const Vector3 p = a->transform().position();
        return std::fabs(a->remainingDistance() - Vector3::Distance(p, after)) <
               std::fabs(a->remainingDistance() - Vector3::Distance(p, before));
    };
    // Stays at -1 if the horde has not turned within 60 frames, which then fails the lower bound
    // below. Frames count from 1, so the value is the number of steps since the jump.
    int turned = -1;
    for (int frame = 1; frame <= 60 && turned < 0; ++frame) {
        for (NavAgent* a : agents)
            a->SetDestination(after);
        Step();
        const int toward = static_cast<int>(std::count_if(agents.begin(), agents.end(), towardAfter));
        // Either none or all of the agents have turned: the finished map replaces the old one for
        // the whole horde in one step, so a mixed count would mean that a half-swept map was in
        // use.
        ASSERT_TRUE(toward == 0 || toward == static_cast<int>(agents.size())) << "frame " << frame;
        for (NavAgent* a : agents) {
            ASSERT_TRUE(a->usesSharedField()) << "frame " << frame;
            ASSERT_FALSE(a->pathPending()) << "frame " << frame;
            ASSERT_GT(a->velocity().Magnitude(), 0.5f) << "frame " << frame;
        }
        if (toward > 0) turned = frame;
    }
    EXPECT_GE(turned, c.fewestFrames);
    EXPECT_LE(turned, c.mostFrames);
    for (int frame = 0; frame < 60 * 12; ++frame) {
        for (NavAgent* a : agents)
            a->SetDestination(after);
        Step();
    }
    for (NavAgent* a : agents)
        EXPECT_LT(Vector3::Distance(a->transform().position(), after), 6.5f);
}

// In the first three cases 50 frames are allowed, so the cells swept per frame decide: 6000 finish
// almost at once, 300 take a dozen frames or more. In the last three the share of 100 is too small
// for the 1, 6 or 20 frames asked for and is raised, so the frame count decides.
INSTANTIATE_TEST_SUITE_P(Shares, TargetJump,
                         testing::Values(JumpCase{50, 6000, 1, 2}, JumpCase{50, 1000, 4, 10},
                                         JumpCase{50, 300, 12, 30}, JumpCase{1, 100, 1, 2},
                                         JumpCase{6, 100, 4, 10}, JumpCase{20, 100, 12, 30}));

TEST_F(NavFixture, HordeWalledOffFromItsTargetGathersAtTheNearestPoint) {
    World().Build(OpenField());
    // Each pair is a centre and half extents. Together the four boxes close a square ring round
    // the target at (10, 0, 0), with its outer faces 4.5 m away.
    for (auto [c, h] : {std::pair{Vector3{10, 1, 4}, Vector3{4, 2, 0.5f}},
                        {{10, 1, -4}, {4, 2, 0.5f}},
                        {{14, 1, 0}, {0.5f, 2, 4}},
                        {{6, 1, 0}, {0.5f, 2, 4}}})
        World().AddBoxObstacle(c, h);
    World().FlushObstacles();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 10; ++i)
        agents.push_back(&SpawnAgent({-10, 0, -5.0f + static_cast<float>(i)}));
    for (NavAgent* a : agents)
        ASSERT_TRUE(a->SetDestination({10, 0, 0}));
    RunFor(12);
    float remaining = 0;
    for (NavAgent* a : agents) {
        EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
        Vector3 p = a->transform().position();
        // Outside the walls (5 m from the target once grown by the agent radius), crowding the spot
        // nearest to it.
        EXPECT_FALSE(p.x > 6.5f && p.x < 13.5f && std::fabs(p.z) < 3.5f) << p.x << ", " << p.z;
        EXPECT_LT(Vector3::Distance(p, {10, 0, 0}), 8.5f);
        remaining += a->remainingDistance() / static_cast<float>(agents.size());
    }
    // The mean of what the agents have left to walk. They stand at least 3.5 m from the target
    // itself, so a mean below that shows that the distance runs to the nearest reachable point and
    // not through the walls.
    EXPECT_LT(remaining, 3.5f);
}

TEST_F(NavFixture, ObstaclePlacedOnAHordesWayIsWalkedAround) {
    World().Build(OpenField());
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 12; ++i)
        agents.push_back(&SpawnAgent({-12, 0, -3.0f + static_cast<float>(i) * 0.5f}));
    for (NavAgent* a : agents)
        a->SetDestination({12, 0, 0});
    // The horde is already under way on its map when the wall appears. Nothing is flushed
    // afterwards, so the agents meet the obstacle while its tiles are still being carved.
    Step(30);
    World().AddBoxObstacle({0, 1, 0}, {0.5f, 2, 6});
    bool inside = false;
    for (int i = 0; i < 60 * 15; ++i) {
        Step();
        for (NavAgent* a : agents) {
            Vector3 p = a->transform().position();
            // Only the bare box is tested, without a margin for the body, so agents may brush
            // along its sides.
            inside = inside || (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 6.0f);
        }
    }
    EXPECT_FALSE(inside);
    for (NavAgent* a : agents)
        EXPECT_LT(Vector3::Distance(a->transform().position(), {12, 0, 0}), 5.0f);
}

// A horde gathering on the map slot an earlier horde left waits for a map of its own, rather than
// following the old one toward the earlier horde's target.
TEST_F(NavFixture, AHordeOnALeftMapSlotDoesNotFollowTheOldMap) {
    World().Build(OpenField());
    std::vector<GameObject*> first;
    for (int i = 0; i < 10; ++i) {
        NavAgent& a = SpawnAgent({-6.0f + static_cast<float>(i) * 1.5f, 0, -10});
        a.SetDestination({0, 0, -18});
        first.push_back(&a.gameObject());
    }
    Step(20);
    ASSERT_EQ(World().FieldCount(), 1);
    for (GameObject* go : first)
        go->SetActive(false);
    // Once its agents are gone the map is kept for a while and then dropped. The second horde may
    // only come after that, or it would not be taking over a slot that had been left.
    Step(60 * 3);
    ASSERT_EQ(World().FieldCount(), 0);
    // Within the old map's reach, and with their own target the other way.
    std::vector<NavAgent*> second;
    // The second horde starts at z = -5 with its target at z = 15, while the old map led to z =
    // -18. An agent following the old map would walk toward lower z, which the limit of -5.05
    // catches after 5 cm.
    for (int i = 0; i < 10; ++i) {
        second.push_back(&SpawnAgent({-6.0f + static_cast<float>(i) * 1.5f, 0, -5}));
        ASSERT_TRUE(second.back()->SetDestination({0, 0, 15}));
    }
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        for (NavAgent* a : second)
            ASSERT_GT(a->transform().position().z, -5.05f) << "frame " << frame;
    }
    EXPECT_EQ(World().FieldCount(), 1);
    // Keeping still would pass the loop above, so after another 30 steps each agent must have
    // gained half a metre toward its own target.
    Step(30);
    for (NavAgent* a : second)
        EXPECT_GT(a->transform().position().z, -4.5f);
}

// When an obstacle changes the mesh, agents whose way runs through it plan again; agents whose way lies
// elsewhere, even over the same rebuilt tiles, keep walking the paths they have.
TEST_F(NavFixture, OnlyPathsThroughAChangedPlaceArePlannedAgain) {
    NavBuildInput in;
    in.areaMin = {-60, -60};
    in.areaMax = {60, 60};
    World().Build(in);
    NavAgent& through = SpawnAgent({-20, 0, 40});
    NavAgent& elsewhere = SpawnAgent({-20, 0, -40});
    NavAgent& sameTiles = SpawnAgent({-20, 0, 28});
    through.SetDestination({20, 0, 40});
    elsewhere.SetDestination({20, 0, -40});
    // The box spans z = 35 to 45. The path along z = 40 runs into it, the one along z = 28 passes
    // 7 m clear of it, and the one along z = -40 is far off.
    sameTiles.SetDestination({20, 0, 28});
    Step(3);
    ASSERT_FALSE(through.pathPending());
    ASSERT_FALSE(elsewhere.pathPending());
    ASSERT_FALSE(sameTiles.pathPending());
    // No path is planned for now, so that those asked for stay pending.
    World().CrowdSettings().maxPathsPerStep = 0;
    World().AddBoxObstacle({0, 1, 40}, {0.5f, 2, 5});
    Step(10);
    EXPECT_TRUE(through.pathPending());
    EXPECT_FALSE(elsewhere.pathPending());
    EXPECT_FALSE(sameTiles.pathPending());
    // With planning allowed again, the agent left pending gets its new path by itself; its
    // destination is not set a second time.
    World().CrowdSettings().maxPathsPerStep = 32;
    Step(60 * 14);
    EXPECT_LT(Vector3::Distance(through.transform().position(), {20, 0, 40}), 1.0f);
    EXPECT_LT(Vector3::Distance(elsewhere.transform().position(), {20, 0, -40}), 1.0f);
    EXPECT_LT(Vector3::Distance(sameTiles.transform().position(), {20, 0, 28}), 1.0f);
}

TEST_F(NavFixture, AgentMovedByTheGameCarriesOnFromThere) {
    World().Build(OpenField());
    NavAgent& agent = SpawnAgent({0, 0, 0});
    agent.SetDestination({10, 0, 0});
    Step(10);
    // The game writes the transform directly instead of calling Warp. The agent has to take up the
    // new place and still reach its old destination, not jump back to where it was walking.
    agent.transform().SetPosition({0, 0, 8});
    RunFor(6);
    EXPECT_LT(Vector3::Distance(agent.transform().position(), {10, 0, 0}), 0.1f);
}

TEST_F(NavFixture, DisabledAndDestroyedAgentsLeaveTheWorld) {
    World().Build(OpenField());
    NavAgent& a = SpawnAgent({0, 0, 0});
    NavAgent& b = SpawnAgent({2, 0, 0});
    EXPECT_EQ(World().AgentCount(), 2);
    a.gameObject().SetActive(false);
    EXPECT_EQ(World().AgentCount(), 1);
    // An inactive agent refuses a destination. After it is switched on again the caller has to ask
    // anew, as the last line does.
    EXPECT_FALSE(a.SetDestination({5, 0, 5}));
    engine::Destroy(b.gameObject());
    Step();
    EXPECT_EQ(World().AgentCount(), 0);
    a.gameObject().SetActive(true);
    EXPECT_EQ(World().AgentCount(), 1);
    EXPECT_TRUE(a.SetDestination({5, 0, 5}));
}

TEST_F(NavFixture, BadBuildInputIsRefusedByName) {
    struct Case {
        const char* what;
        NavBuildInput input;
        NavBuildSettings settings;
    };
    NavBuildInput emptyArea = OpenField();
    // The area has no width, as both ends lie at x = -20, though its depth is valid: one flat side
    // is enough for it to be refused.
    emptyArea.areaMax = {-20, 5};
    NavBuildInput badSpacing = OpenField();
    badSpacing.sampleSpacing = 0;
    NavBuildInput badBox = OpenField();
    badBox.boxes.push_back({{0, 0, 0}, {1, -1, 1}, Quaternion::Identity()});
    NavBuildInput badHeight = OpenField();
    badHeight.height = [](float, float) { return NAN; };
    NavBuildSettings badRadius;
    badRadius.agentRadius = -1;
    NavBuildSettings badTile;
    badTile.tileSize = 400;
    // Each row spoils a single value and leaves the rest valid, so the message can only be about
    // the part that is named. For boxes the name includes the index of the bad one.
    const Case cases[] = {{"area", emptyArea, {}},
                          {"sampleSpacing", badSpacing, {}},
                          {"boxes[0]", badBox, {}},
                          {"ground height", badHeight, {}},
                          {"agentRadius", OpenField(), badRadius},
                          {"tileSize", OpenField(), badTile}};
    for (const Case& c : cases) {
        try {
            World().Build(c.input, c.settings);
            // Reached only when Build returns without throwing. An exception of another type is
            // not caught here and fails the test as well.
            ADD_FAILURE() << "accepted bad " << c.what;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
}

TEST_F(NavFixture, HillyGroundIsWalkedAtItsHeight) {
    NavBuildInput in = OpenField();
    // The ground stays between -2 and 2 m and its slope is at most sqrt(0.3² + 0.15²) = 0.34,
    // about 18.5 degrees.
    in.height = [](float x, float z) { return 1.5f * std::sin(x * 0.2f) + 0.5f * std::cos(z * 0.3f); };
    World().Build(in);
    NavAgent& agent = SpawnAgent({-10, in.height(-10, 0), 0});
    ASSERT_TRUE(agent.isOnNavMesh());
    agent.SetDestination({10, 0, 3});
    for (int i = 0; i < 60 * 10; ++i) {
        Step();
        Vector3 p = agent.transform().position();
        // Checked on every step and not only at the end, so an agent that cuts through a crest or
        // floats over a dip on the way is caught.
        ASSERT_NEAR(p.y, in.height(p.x, p.z), 0.45f) << "at " << p.x << ", " << p.z;
    }
    // Only x and z are compared: the destination was given at y = 0, while the ground at (10, 3)
    // lies near 1.7 m.
    EXPECT_LT(Vector2::Distance(agent.transform().position().XZ(), {10, 3}), 0.3f);
}

} // namespace
