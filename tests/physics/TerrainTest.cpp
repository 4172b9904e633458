/*
 * Tests terrain heights, the validation of height maps, the geometry gathered for navigation, and
 * the world's spatial queries. Heights are compared with hand-worked values and with a ray cast on
 * the same terrain. The navigation test reads the triangle list in blocks, so it relies on the
 * terrain coming first, then the box, then the capsule. The query test fills the world with random
 * colliders and compares each answer with a plain loop over them, before and after a frame and
 * some moves.
 */
#include "PhysicsTestSupport.h"

#include <random>
#include <set>

namespace physics_test {
namespace {

class TerrainTest : public PhysicsFixture {};

TEST_F(TerrainTest, SampleHeightFollowsTheSurfaceTriangles) {
    GameObject& go = Create("terrain");
    go.transform().SetPosition({10, 2, 20});
    auto& t = go.AddComponent<Terrain>();
    // 3 × 3 samples, 2 m apart; rows along X.
    t.SetHeights(3, 3, 2, {0, 1, 2, 0, 1, 2, 4, 4, 4});
    // Local position is the query minus (10, 20) in x and z, divided by the 2 m cell. For (13, 23)
    // that is 1.5, 1.5: the middle of the last cell, with h00 = 1, h01 = 4 and h11 = 4, so 1 + 1.5
    // + 0 = 2.5, and the object's height makes 4.5.
    struct Case {
        Vector3 at;
        float expected;
    } cases[] = {
        {{10, 0, 20}, 2},    // first sample, plus the object's height
        {{12, 99, 20}, 3},   // the query's own height does not matter
        {{11, 0, 21}, 2.5f}, // on the cell diagonal
        {{14, 0, 24}, 6},
        {{13, 0, 23}, 2 + 1.5f + 2 * 0.5f}, // upper cell: h = h00 + v (h01 - h00) + u (h11 - h01)
        {{0, 0, 0}, 2},                     // clamped to the nearest edge
        {{30, 0, 30}, 6},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(t.SampleHeight(c.at), c.expected, 1e-4f) << c.at.x << "," << c.at.z;
    // Rays and heights agree.
    go.AddComponent<TerrainCollider>();
    RaycastHit hit;
    // This point is off the diagonal, at u = 0.65 and v = 0.05 in its cell, where the triangle
    // gives 1.75 and bilinear blending 1.7675. The tolerance is tight enough to tell the two
    // apart.
    ASSERT_TRUE(world().Raycast({13.3f, 50, 22.1f}, {0, -1, 0}, hit, 100));
    EXPECT_NEAR(hit.point.y, t.SampleHeight({13.3f, 0, 22.1f}), 1e-4f);
    EXPECT_EQ(hit.collider->gameObject().tag(), "Untagged");
}

TEST_F(TerrainTest, BadHeightMapsAreRefusedWithTheTerrainNamed) {
    GameObject& go = Create("level ground");
    auto& t = go.AddComponent<Terrain>();
    // These three calls pass the right number of heights, so each is refused for one reason only:
    // too few samples for a cell, a zero cell size, or a height that is not a number.
    EXPECT_THROW(t.SetHeights(1, 3, 1, {0, 0, 0}), std::invalid_argument);
    EXPECT_THROW(t.SetHeights(2, 2, 0, {0, 0, 0, 0}), std::invalid_argument);
    EXPECT_THROW(t.SetHeights(2, 2, 1, {0, 0, NAN, 0}), std::invalid_argument);
    try {
        t.SetHeights(3, 3, 1, {0, 0});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("level ground"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("expected 9 heights, got 2"), std::string::npos);
    }
    // A refused map must leave the terrain as it was, here still without samples.
    EXPECT_EQ(t.samplesX(), 0);
}

TEST_F(TerrainTest, NavigationGeometryHoldsTheTerrainAndMarkedSolidsOnly) {
    // Three samples a side make 2 × 2 cells, and two triangles per cell give the 8 expected below.
    Ground({0, 0, 0}, 3, 1, 0.5f);
    BoxCollider& wall = Box({1, 0.5f, 1}, {2, 1, 0.5f}, Quaternion::Euler(0, 30, 0));
    wall.navigationStatic = true;
    Box({5, 0, 5}, {1, 1, 1}); // not marked
    BoxCollider& volume = Box({5, 0, 5}, {1, 1, 1});
    // Marked for navigation but also a trigger, so it must still be left out.
    volume.navigationStatic = true;
    volume.SetIsTrigger(true);
    CapsuleCollider& post = Capsule({2, 1, 0}, 0.25f, 2);
    post.navigationStatic = true;

    StaticGeometry g = world().CollectNavigationGeometry();
    ASSERT_EQ(g.indices.size() % 3, 0u);
    // Terrain, then the wall's six faces of two triangles, then the capsule, which is approximated
    // by a box. The loops below use these counts as offsets: triangles 0 to 7, 8 to 19 and 20 to
    // 31.
    EXPECT_EQ(g.indices.size() / 3, 8u + 12u + 12u);
    for (size_t i = 0; i < 8 * 3; i += 3) {
        Vector3 a = g.vertices[g.indices[i]], b = g.vertices[g.indices[i + 1]],
                c = g.vertices[g.indices[i + 2]];
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0) << "terrain triangle " << i / 3 << " faces down";
    }
    // Box faces point away from the box centre.
    for (size_t i = 8 * 3; i < 20 * 3; i += 3) {
        Vector3 a = g.vertices[g.indices[i]], b = g.vertices[g.indices[i + 1]],
                c = g.vertices[g.indices[i + 2]];
        Vector3 mid = (a + b + c) / 3.0f;
        // The wall is convex and shape().a is its centre, so a face's normal and the direction
        // from the centre to the face must agree. This holds at the 30 degree turn too.
        EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), mid - wall.shape().a), 0);
    }
    // The capsule's box spans its full height.
    float top = -kInfinity;
    for (size_t i = 20 * 3; i < g.indices.size(); ++i)
        top = std::max(top, g.vertices[g.indices[i]].y);
    EXPECT_NEAR(top, 2, 1e-4f);
}

// The grid must find exactly what a loop over every collider finds.
TEST_F(TerrainTest, GridAnswersMatchALoopOverEveryCollider) {
    // The fixed seed lets a failing query be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-60, 60), size(0.2f, 3), angle(0, 360), unit(-1, 1);
    std::vector<Collider*> all;
    for (int i = 0; i < 400; ++i) {
        Vector3 at{pos(rng), unit(rng) * 2, pos(rng)};
        Collider* c;
        switch (i % 3) {
        case 0:
            c = &Sphere(at, size(rng) * 0.5f, i % 4);
            break;
        case 1:
            c = &Box(at, {size(rng), size(rng), size(rng)}, Quaternion::Euler(angle(rng), angle(rng), 0),
                     i % 4);
            break;
        default:
            c = &Capsule(at, size(rng) * 0.3f, size(rng) * 2, i % 3);
            c->gameObject().SetLayer(i % 4);
            break;
        }
        if (i % 7 == 0) c->SetIsTrigger(true);
        all.push_back(c);
    }
    // Colliders are spread over layers 0 to 3, so the mask lets about half of them through and the
    // layer filter is exercised along with the shapes.
    const LayerMask mask = LayerMask::Of(0) | LayerMask::Of(2);
    // The second half runs after a frame, whose end lays the grid out anew, and after some moves.
    for (int q = 0; q < 600; ++q) {
        if (q == 300) {
            Step();
            // These moves come after the frame has ended, so the queries that follow must see the
            // new positions without another step.
            for (size_t i = 0; i < all.size(); i += 5)
                all[i]->transform().SetPosition(all[i]->transform().position() + Vector3{7, 0, -3});
        }
        Vector3 center{pos(rng), unit(rng) * 2, pos(rng)};
        float radius = size(rng) * 2;
        QueryTriggers triggers = q % 2 ? QueryTriggers::Ignore : QueryTriggers::Collide;
        std::vector<Collider*> expected;
        WorldShape probe;
        probe.type = ShapeType::Sphere;
        probe.a = probe.b = center;
        probe.radius = radius;
        for (Collider* c : all)
            if (mask.Contains(c->gameObject().layer()) &&
                !(c->isTrigger() && triggers == QueryTriggers::Ignore) && ShapesOverlap(probe, c->shape()))
                expected.push_back(c);
        // Comparing the vectors also checks order: hits must come back in the order the colliders
        // were created.
        EXPECT_EQ(world().OverlapSphere(center, radius, mask, triggers), expected) << "query " << q;

        // The colliders lie within 2 units of height 0, so the rays are kept nearly level to meet
        // more of them.
        Vector3 dir = Vector3{unit(rng), unit(rng) * 0.1f, unit(rng)}.Normalized();
        float length = 5 + size(rng) * 15;
        float best = kInfinity;
        Collider* nearest = nullptr;
        for (Collider* c : all) {
            float t;
            Vector3 n;
            if (mask.Contains(c->gameObject().layer()) &&
                !(c->isTrigger() && triggers == QueryTriggers::Ignore) &&
                RayShape(c->shape(), center, dir, length, t, n) && t < best)
                best = t, nearest = c;
        }
        RaycastHit hit;
        bool found = world().Raycast(center, dir, hit, length, mask, triggers);
        // Whether anything was hit must match first, since the collider and distance mean
        // something only for a hit.
        ASSERT_EQ(found, nearest != nullptr) << "ray " << q;
        if (found) {
            EXPECT_EQ(hit.collider.Get(), nearest) << "ray " << q;
            // Grazing rays turn the rounding of a normalised direction into visible distance differences.
            EXPECT_NEAR(hit.distance, best, 1e-2f);
        }
    }
}

} // namespace
} // namespace physics_test
