/*
 * Checks the collision world's ray, sphere cast and overlap queries against answers worked out by
 * hand. Each test builds a few colliders and queries them directly, mostly without a step in
 * between, so changes to place, size, layer or enabled state have to be seen by the very next
 * query. Beyond single hits, the tests fix the order of results: casts list hits by distance,
 * overlaps by creation, and creation also settles equal distances.
 */
#include "PhysicsTestSupport.h"

#include <cmath>
#include <functional>

namespace physics_test {
namespace {

class QueryTest : public PhysicsFixture {};

// `build` adds the collider to the running test's scene and returns the one the ray should hit. It
// is a function because the table outlives each test, while colliders belong to one test's scene.
struct RayCase {
    const char* name;
    std::function<Collider&(PhysicsFixture&)> build;
    Vector3 origin, direction;
    float expectedDistance;
    Vector3 expectedNormal;
};

class RayShapes : public PhysicsFixture, public ::testing::WithParamInterface<int> {};

const std::vector<RayCase>& RayCases() {
    static const std::vector<RayCase> cases = {
        {"sphere front",
         [](PhysicsFixture& f) -> Collider& {
             return f.Sphere({0, 0, 10}, 2);
         },
         {0, 0, 0},
         {0, 0, 1},
         8,
         {0, 0, -1}},
        {"capsule side",
         [](PhysicsFixture& f) -> Collider& {
             // The capsule spans y = -2 to 2 with its straight part from -1.5 to 1.5, so a ray at
             // y = 1 meets the side, at x = 5 - 0.5 = 4.5.
             return f.Capsule({5, 0, 0}, 0.5f, 4);
         },
         {0, 1, 0},
         {1, 0, 0},
         4.5f,
         {-1, 0, 0}},
        {"capsule cap from above",
         [](PhysicsFixture& f) -> Collider& {
             // The height includes the caps, so the top is at y = 2 and the distance 10 - 2 = 8.
             return f.Capsule({0, 0, 0}, 0.5f, 4);
         },
         {0, 10, 0},
         {0, -1, 0},
         8,
         {0, 1, 0}},
        {"box turned 45 degrees",
         [](PhysicsFixture& f) -> Collider& {
             // The turn points an edge at the ray, half a diagonal (1.414) in front of the centre.
             // The ray runs 0.2 to the side, which keeps it off the edge, where the normal would
             // be ambiguous, and makes it meet the face 0.2 deeper: 10 - 1.414 + 0.2 = 8.786.
             return f.Box({0, 0, 10}, {2, 2, 2}, Quaternion::Euler(0, 45, 0));
         },
         {0.2f, 0, 0},
         {0, 0, 1},
         10 - std::sqrt(2.0f) + 0.2f,
         Vector3{1, 0, -1}.Normalized()},
        {"box top from above",
         [](PhysicsFixture& f) -> Collider& {
             return f.Box({3, 0, 3}, {2, 4, 2});
         },
         {3, 10, 3},
         {0, -1, 0},
         8,
         {0, 1, 0}},
        {"sloped terrain",
         [](PhysicsFixture& f) -> Collider& {
             // At x = 4.5 the surface is 4.5 * 0.5 = 2.25 high. The normal leans back against the
             // rise, towards -X.
             return f.Ground({0, 0, 0}, 11, 1, 0.5f);
         },
         {4.5f, 10, 4.5f},
         {0, -1, 0},
         10 - 2.25f,
         Vector3{-0.5f, 1, 0}.Normalized()},
    };
    return cases;
}

TEST_P(RayShapes, HitDistanceNormalPointAndCollider) {
    const RayCase& c = RayCases()[GetParam()];
    SCOPED_TRACE(c.name);
    Collider& target = c.build(*this);
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast(c.origin, c.direction, hit, 100));
    EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, c.expectedNormal.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, c.expectedNormal.y, 1e-3f);
    EXPECT_NEAR(hit.normal.z, c.expectedNormal.z, 1e-3f);
    // The direction is normalized here because the distance is in metres along the ray, not in
    // multiples of the direction's length.
    Vector3 expectedPoint = c.origin + c.direction.Normalized() * c.expectedDistance;
    EXPECT_NEAR((hit.point - expectedPoint).Magnitude(), 0, 1e-3f);
    EXPECT_EQ(hit.collider.Get(), &target);
    // One unit short of the surface: no hit.
    EXPECT_FALSE(world().Raycast(c.origin, c.direction, c.expectedDistance - 1));
}

// The end of the range is exclusive, so this runs indices 0 to 5, one for each entry of
// RayCases(). The two must change together: an entry added there is not run until the range grows,
// and a larger range would index past the table.
INSTANTIATE_TEST_SUITE_P(EachShape, RayShapes, ::testing::Range(0, 6));

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
    Sphere({0, 0, 0}, 2);
    Box({10, 0, 0}, {2, 2, 2});
    Capsule({20, 0, 0}, 1, 4);
    // The three rays run side by side, 10 m apart, so a hit could only come from the collider that
    // the ray starts in.
    for (Vector3 inside : {Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{20, 1, 0}})
        EXPECT_FALSE(world().Raycast(inside, {0, 0, 1}, 100)) << inside.x;
}

TEST_F(QueryTest, TerrainIsHitFromAboveOnly) {
    Ground({0, 0, 0}, 11, 1);
    EXPECT_TRUE(world().Raycast({5, 5, 5}, {0, -1, 0}, 10));
    // This ray does cross the surface at y = 0, but from below, and so must miss.
    EXPECT_FALSE(world().Raycast({5, -5, 5}, {0, 1, 0}, 10));
    // A ray grazing along a flat terrain from the side, above it, misses.
    EXPECT_FALSE(world().Raycast({-1, 0.1f, 5}, {1, 0, 0}, 20));
}

TEST_F(QueryTest, LayerMaskFiltersAndFollowsLayerChanges) {
    const int enemy = 9, building = 10;
    SphereCollider& s = Sphere({0, 0, 5}, 1, enemy);
    EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, LayerMask::Of(enemy)));
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, LayerMask::Of(building)));
    EXPECT_TRUE(world().CheckSphere({0, 0, 5}, 0.5f, LayerMask::Of(enemy) | LayerMask::Of(building)));
    // No step follows the layer change: the next query must already filter by the new layer.
    s.gameObject().SetLayer(building);
    EXPECT_FALSE(world().CheckSphere({0, 0, 5}, 0.5f, LayerMask::Of(enemy)));
    EXPECT_EQ(world().OverlapSphere({0, 0, 5}, 0.5f, LayerMask::Of(building)).size(), 1u);
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, LayerMask::None()));

    // The same for a box, and for a layer changed while a move waits to be read.
    Collider& box = Box({20, 0, 5}, {1, 1, 1}, Quaternion::Identity(), enemy);
    EXPECT_TRUE(world().CheckSphere({20, 0, 5}, 0.5f, LayerMask::Of(enemy)));
    box.gameObject().SetLayer(building);
    EXPECT_FALSE(world().CheckSphere({20, 0, 5}, 0.5f, LayerMask::Of(enemy)));
    EXPECT_TRUE(world().CheckSphere({20, 0, 5}, 0.5f, LayerMask::Of(building)));
    // With no query between these two changes, a single query has to take in both: from z = 5 on
    // `building` to z = 30 on `enemy`.
    s.transform().SetPosition({0, 0, 30});
    s.gameObject().SetLayer(enemy);
    EXPECT_TRUE(world().CheckSphere({0, 0, 30}, 0.5f, LayerMask::Of(enemy)));
    EXPECT_EQ(world().OverlapSphere({0, 0, 30}, 0.5f, LayerMask::Of(building)).size(), 0u);
}

TEST_F(QueryTest, TriggerVolumesCountOnlyWhenAsked) {
    SphereCollider& trigger = Sphere({0, 0, 5}, 1);
    trigger.SetIsTrigger(true);
    SphereCollider& solid = Sphere({0, 0, 9}, 1);
    RaycastHit hit;
    // Without a trigger argument, triggers count, so the nearer trigger is hit. With Ignore the
    // ray passes through it to the solid sphere behind.
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.collider.Get(), &trigger);
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, LayerMask::All(), QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider.Get(), &solid);
    // The query sphere spans z = 5.5 to 8.5, overlapping the trigger (4 to 6) and the solid (8 to
    // 10) by 0.5 each.
    EXPECT_EQ(world().OverlapSphere({0, 0, 7}, 1.5f).size(), 2u);
    EXPECT_EQ(world().OverlapSphere({0, 0, 7}, 1.5f, LayerMask::All(), QueryTriggers::Ignore),
              std::vector<Collider*>{&solid});
    EXPECT_FALSE(world().CheckSphere({0, 0, 5}, 0.2f, LayerMask::All(), QueryTriggers::Ignore));
}

TEST_F(QueryTest, OverlapsListCollidersInCreationOrderWhateverTheirPlace) {
    // Created far to near and scattered over several cells.
    SphereCollider& a = Sphere({7, 0, 7}, 1);
    BoxCollider& b = Box({-6, 0, 2}, {1, 1, 1});
    CapsuleCollider& c = Capsule({0, 0, -5}, 0.5f, 2);
    SphereCollider& d = Sphere({0.5f, 0, 0}, 1);
    // By distance from the origin the order would be exactly the reverse, d first and a last, so a
    // list sorted by nearness fails here.
    std::vector<Collider*> expected{&a, &b, &c, &d};
    EXPECT_EQ(world().OverlapSphere({0, 0, 0}, 10), expected);
    // Moving one does not change its place in the order.
    a.transform().SetPosition({1, 0, 1});
    EXPECT_EQ(world().OverlapSphere({0, 0, 0}, 10), expected);
}

TEST_F(QueryTest, EqualDistancesGoToTheColliderCreatedFirst) {
    SphereCollider& first = Sphere({0, 0, 10}, 1, 0, "first");
    Sphere({0, 0, 10}, 1, 0, "second");
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.collider.Get(), &first);
    ASSERT_TRUE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.collider.Get(), &first);
}

TEST_F(QueryTest, CastAllListsHitsByDistance) {
    // The farthest is created first, so creation order alone gives the wrong list. It decides only
    // between the two spheres tied at distance 9, ahead of the box at 19 and the far sphere at 29.
    SphereCollider& far = Sphere({0, 0, 30}, 1);
    BoxCollider& mid = Box({0, 0, 20}, {2, 2, 2});
    SphereCollider& nearTie1 = Sphere({0, 0, 10}, 1);
    SphereCollider& nearTie2 = Sphere({0, 0, 10}, 1);
    auto hits = world().RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider.Get(), &nearTie1);
    EXPECT_EQ(hits[1].collider.Get(), &nearTie2);
    EXPECT_EQ(hits[2].collider.Get(), &mid);
    EXPECT_EQ(hits[3].collider.Get(), &far);
    // The limit of 25 falls between the box's face at 19 and the far sphere's surface at 29.
    EXPECT_EQ(world().RaycastAll({0, 0, 0}, {0, 0, 1}, 25).size(), 3u);
    EXPECT_EQ(world().SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 100).size(), 4u);
}

struct OverlapCase {
    const char* name;
    Vector3 center;
    float radius;
    bool expected;
};

TEST_F(QueryTest, SphereOverlapIsExactForEachShape) {
    Sphere({0, 0, 0}, 1);
    Box({20, 0, 0}, {2, 2, 2}, Quaternion::Euler(0, 45, 0));
    Capsule({40, 0, 0}, 0.5f, 4, 2); // lies along Z, segment from z=-1.5 to 1.5
    Ground({60, 0, 0}, 11, 1, 1);    // 45-degree slope rising along X
    // The colliders stand 20 m apart, so each query can touch just one. "Beside its face" lies
    // 1.69 from the turned box, yet within 1 of its axis-aligned bounds, so testing the bounds
    // alone would fail. "Above the slope" is 1.5 up but 1.5 / 1.414 = 1.06 from the surface, while
    // "along its normal" is 0.85 away. "Under the terrain" is 3 m below the surface and must still
    // count, since an overlap treats the ground as solid.
    const OverlapCase cases[] = {
        {"sphere just touching", {1.99f, 0, 0}, 1.0f, true},
        {"sphere just apart", {2.01f, 0, 0}, 1.0f, false},
        {"turned box: corner reaches", {20 + 1.414f + 0.9f, 0, 0}, 1.0f, true},
        {"turned box: beside its face", {21.0f + 0.9f, 0, 1.0f + 0.9f}, 1.0f, false},
        {"turned box: inside", {20, 0.5f, 0}, 0.1f, true},
        {"capsule end cap", {40, 0, 2.9f}, 1.0f, true},
        {"capsule past its cap", {40, 0, 3.1f}, 1.0f, false},
        {"capsule side", {40, 1.4f, 0}, 1.0f, true},
        {"above the slope", {65, 5 + 1.5f, 5}, 1.0f, false},
        {"near the slope along its normal", {65 - 0.6f, 5 + 0.6f, 5}, 1.0f, true},
        {"under the terrain", {65, 2, 5}, 0.5f, true},
    };
    for (const OverlapCase& c : cases)
        EXPECT_EQ(world().CheckSphere(c.center, c.radius), c.expected) << c.name;
}

TEST_F(QueryTest, SphereCastDistancesAgainstEachShape) {
    Sphere({0, 0, 10}, 1);
    Box({10, 0, 10}, {2, 2, 2});
    Ground({20, 0, 0}, 21, 1);
    RaycastHit hit;
    ASSERT_TRUE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
    // The distance is how far the moving sphere's centre travels, 10 - 1 - 0.5 = 8.5, whereas the
    // hit point lies on the collider's surface at z = 9.
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9, 1e-3f);
    // Face of the box.
    ASSERT_TRUE(world().SphereCast({10, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // Passing beside the box edge: the sphere touches the rounded corner region.
    const float offset = 1 + 0.3f; // the sphere's centre runs 0.3 outside the box side
    ASSERT_TRUE(world().SphereCast({10 + offset, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
    // The sphere touches the box's edge at z = 9 when its centre is 0.5 from it. With 0.3 of that
    // sideways, sqrt(0.25 - 0.09) = 0.4 remains along the path, giving 9 - 0.4 = 8.6.
    const float expected = 9 - std::sqrt(0.25f - 0.09f);
    EXPECT_NEAR(hit.distance, expected, 1e-3f);
    // Down onto flat terrain.
    ASSERT_TRUE(world().SphereCast({30, 10, 10}, 0.5f, {0, -1, 0}, hit, 20));
    EXPECT_NEAR(hit.distance, 9.5f, 0.01f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
}

TEST_F(QueryTest, SphereCastIgnoresCollidersItStartsIn) {
    Sphere({0, 0, 0}, 1);
    SphereCollider& ahead = Sphere({0, 0, 10}, 1);
    RaycastHit hit;
    // The cast starts within the first sphere, which is skipped instead of being reported at
    // distance 0, so the one ahead is found.
    ASSERT_TRUE(world().SphereCast({0, 0, 0.5f}, 0.5f, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.collider.Get(), &ahead);
}

TEST_F(QueryTest, QueriesSeeMovedChangedAndSwitchedOffColliders) {
    SphereCollider& s = Sphere({0, 0, 0}, 1);
    EXPECT_TRUE(world().CheckSphere({0, 0, 0}, 0.1f));
    s.transform().SetPosition({50, 0, 0});
    EXPECT_FALSE(world().CheckSphere({0, 0, 0}, 0.1f));
    EXPECT_TRUE(world().CheckSphere({50, 0, 0}, 0.1f));
    s.SetRadius(5);
    // The point is 4 m from the centre, inside the new radius of 5 but well outside the old radius
    // of 1.
    EXPECT_TRUE(world().CheckSphere({54, 0, 0}, 0.1f));
    s.SetEnabled(false);
    EXPECT_FALSE(world().CheckSphere({50, 0, 0}, 0.1f));
    s.SetEnabled(true);
    EXPECT_TRUE(world().CheckSphere({50, 0, 0}, 0.1f));
    s.gameObject().SetActive(false);
    EXPECT_FALSE(world().Raycast({50, 10, 0}, {0, -1, 0}, 20));
    s.gameObject().SetActive(true);
    // A parent moving carries its child's collider.
    GameObject& parent = Create("parent");
    // Passing true keeps the world position, so the sphere stays at x = 50 and the parent's move
    // then takes it to (50, 0, 100).
    s.transform().SetParent(&parent.transform(), true);
    parent.transform().SetPosition({0, 0, 100});
    EXPECT_TRUE(world().CheckSphere({50, 0, 100}, 0.1f));
    scene().Destroy(s.gameObject());
    Step();
    EXPECT_FALSE(world().CheckSphere({50, 0, 100}, 0.1f));
    EXPECT_EQ(world().ColliderCount(), 0);
}

// The world re-reads only the colliders that moved, however they moved (themselves or through a parent,
// read by someone else in between, or while switched off), and queries still see every one where it is.
TEST_F(QueryTest, OnlyMovedCollidersAreReReadAndQueriesSeeThemAll) {
    // These fifty never move. They are here to show up in MovedCount() if a move marked more than
    // the collider concerned.
    for (int i = 0; i < 50; ++i) Sphere({static_cast<float>(i) * 10, 0, 0}, 1);
    GameObject& holder = Create("holder");
    GameObject& arm = Create("arm", &holder.transform());
    SphereCollider& carried = Sphere({0, 0, 50}, 1);
    carried.transform().SetParent(&arm.transform(), true);
    EXPECT_TRUE(world().CheckSphere({0, 0, 50}, 0.1f));
    // The query above has taken in the pending moves, so the count is back to zero. MovedCount()
    // itself takes in nothing, as the repeated reads below show.
    EXPECT_EQ(world().MovedCount(), 0u);

    holder.transform().SetPosition({0, 0, 10});
    EXPECT_EQ(world().MovedCount(), 1u) << "one collider moved, through its parent's parent";
    // Reading the position brings the transform up to date before the world has looked at it. The
    // collider must still count as moved afterwards.
    EXPECT_NEAR(carried.transform().position().z, 60, 1e-4f); // read by someone else first
    arm.transform().SetLocalPosition({5, 0, 0});
    // A second move, through a different ancestor, leaves the count at 1: a collider waits once
    // however often it moves before a query.
    EXPECT_EQ(world().MovedCount(), 1u);
    EXPECT_TRUE(world().CheckSphere({5, 0, 60}, 0.1f));
    EXPECT_FALSE(world().CheckSphere({0, 0, 50}, 0.1f));
    EXPECT_EQ(world().MovedCount(), 0u);

    carried.SetEnabled(false);
    // Moved while switched off, the collider must come back at its new place, z = 70. The later
    // move to 80 checks that it is tracked again after being switched on.
    holder.transform().SetPosition({0, 0, 20});
    carried.SetEnabled(true);
    EXPECT_TRUE(world().CheckSphere({5, 0, 70}, 0.1f));
    holder.transform().SetPosition({0, 0, 30});
    EXPECT_TRUE(world().CheckSphere({5, 0, 80}, 0.1f));
}

TEST_F(QueryTest, FarApartCollidersSharingGridCellsStayApart) {
    // The grid wraps every 512 m; these three fall into the same cells.
    SphereCollider& home = Sphere({1, 0, 1}, 1);
    // At x = 513 this is one wrap away, and the next sphere, at z = -1023, is two wraps away in
    // the other direction. Sharing a cell must not be enough to be reported.
    Sphere({1 + 512, 0, 1}, 1);
    Sphere({1, 0, 1 - 1024}, 1);
    EXPECT_EQ(world().OverlapSphere({1, 0, 1}, 2), std::vector<Collider*>{&home});
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({1, 0, -20}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider.Get(), &home);
    // A huge box spanning more cells than the grid holds is still found everywhere over it.
    Box({0, -5, 0}, {2000, 1, 2000});
    EXPECT_TRUE(world().CheckSphere({700, -5, -300}, 0.1f));
    // One hit, although the box covers the wrapped grid several times over: a collider is listed
    // once, not once for each cell it occupies.
    EXPECT_EQ(world().RaycastAll({700, 10, -300}, {0, -1, 0}, 100).size(), 1u);
}

TEST_F(QueryTest, UnboundedRayAndBadArgumentsAreSafe) {
    Sphere({0, 0, 1000}, 1);
    // With no length given, the ray still reaches a sphere 1000 m away.
    EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}));
    // Queries with a zero direction, a negative length or radius, or NaN report nothing. The
    // negative radius is tried at the sphere's own centre, where a radius of zero or more would
    // touch.
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 0}, 10));
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, -5));
    EXPECT_FALSE(world().CheckSphere({0, 0, 1000}, -1));
    EXPECT_FALSE(world().CheckSphere({NAN, 0, 0}, 1));
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, NAN));
}

} // namespace
} // namespace physics_test
