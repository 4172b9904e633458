/*
 * Checks shape overlap, contact and sweep functions on hand-built world-space shapes, with no
 * scene or physics world involved. Small builders fill a WorldShape for a sphere, capsule, box or
 * flat terrain, and the tests pass these straight to ShapesOverlap, SegmentContact and
 * SweepSphere. Overlap is checked through a table of pairs placed a little inside or outside
 * touching distance. The contact and sweep tests compare distances, points and normals with values
 * that follow from the shapes' sizes.
 */
#include "engine/math/Quaternion.h"
#include "engine/physics/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;

WorldShape SphereAt(Vector3 c, float r) {
    WorldShape s;
    s.type = ShapeType::Sphere;
    // A sphere is stored as a segment of zero length, so both ends must hold the centre.
    s.a = s.b = c;
    s.radius = r;
    return s;
}
WorldShape CapsuleBetween(Vector3 a, Vector3 b, float r) {
    WorldShape s;
    s.type = ShapeType::Capsule;
    s.a = a;
    s.b = b;
    s.radius = r;
    return s;
}
WorldShape BoxAt(Vector3 c, Vector3 half, float yawDegrees = 0) {
    WorldShape s;
    s.type = ShapeType::Box;
    s.a = c;
    s.half = half;
    // The half extents are measured along these turned axes, so the yaw changes the box's
    // directions and leaves its sizes alone.
    Quaternion q = Quaternion::Euler(0, yawDegrees, 0);
    s.axis[0] = q * Vector3::Right();
    s.axis[1] = q * Vector3::Up();
    s.axis[2] = q * Vector3::Forward();
    return s;
}
// Flat ground at height 0 over [0, 10] × [0, 10].
WorldShape Ground() {
    // The field keeps only a pointer to the samples, so they are static to outlive the returned
    // shape. Eleven samples a side, one unit apart, span 10 units.
    static const std::vector<float> heights(11 * 11, 0.0f);
    WorldShape s;
    s.type = ShapeType::Terrain;
    s.field.cellSize = 1;
    s.field.samplesX = s.field.samplesZ = 11;
    s.field.heights = heights.data();
    return s;
}

struct PairCase {
    const char* name;
    WorldShape a, b;
    bool overlap;
};

TEST(ShapePairs, OverlapOfEachPairOfShapes) {
    // Most rows miss the touching distance by about 0.1. The crossing capsules pass 0.9 apart with
    // radii adding to 1, so they overlap; the parallel ones are 1.1 apart and do not.
    const PairCase cases[] = {
        {"box-box apart on an axis", BoxAt({0, 0, 0}, {1, 1, 1}), BoxAt({2.1f, 0, 0}, {1, 1, 1}), false},
        {"box-box touching faces", BoxAt({0, 0, 0}, {1, 1, 1}), BoxAt({1.99f, 0, 0}, {1, 1, 1}), true},
        // A corner of the turned box reaches 1.414 out: it crosses x = 2.9 - 1.414 < 1.
        {"box-box turned corner in", BoxAt({0, 0, 0}, {1, 1, 1}), BoxAt({2.3f, 0, 0}, {1, 1, 1}, 45), true},
        {"box-box turned corner short", BoxAt({0, 0, 0}, {1, 1, 1}), BoxAt({2.5f, 0, 0}, {1, 1, 1}, 45),
         false},
        {"box-terrain resting in", BoxAt({5, 0.4f, 5}, {1, 0.5f, 1}), Ground(), true},
        {"box-terrain above", BoxAt({5, 0.6f, 5}, {1, 0.5f, 1}), Ground(), false},
        {"box-terrain off the edge", BoxAt({15, 0, 5}, {1, 0.5f, 1}), Ground(), false},
        {"capsule-box side", CapsuleBetween({0, -1, 2.4f}, {0, 1, 2.4f}, 0.5f), BoxAt({0, 0, 0}, {2, 2, 2}),
         true},
        {"capsule-box apart", CapsuleBetween({0, -1, 2.6f}, {0, 1, 2.6f}, 0.5f), BoxAt({0, 0, 0}, {2, 2, 2}),
         false},
        // Lying across the box's top edge diagonal: only its middle comes near.
        {"capsule-box middle", CapsuleBetween({-5, 2.4f, 0}, {5, 2.4f, 0}, 0.5f), BoxAt({0, 0, 0}, {1, 2, 1}),
         true},
        {"capsule-capsule crossing", CapsuleBetween({-2, 0, 0}, {2, 0, 0}, 0.5f),
         CapsuleBetween({0, -2, 0.9f}, {0, 2, 0.9f}, 0.5f), true},
        {"capsule-capsule parallel apart", CapsuleBetween({-2, 0, 0}, {2, 0, 0}, 0.5f),
         CapsuleBetween({-2, 0, 1.1f}, {2, 0, 1.1f}, 0.5f), false},
        {"sphere-capsule end", SphereAt({0, 1.9f, 0}, 0.5f), CapsuleBetween({0, -1, 0}, {0, 1, 0}, 0.5f),
         true},
        {"sphere-capsule beyond end", SphereAt({0, 2.1f, 0}, 0.5f),
         CapsuleBetween({0, -1, 0}, {0, 1, 0}, 0.5f), false},
        {"capsule-terrain lying on it", CapsuleBetween({2, 0.4f, 5}, {8, 0.4f, 5}, 0.5f), Ground(), true},
        {"capsule-terrain above", CapsuleBetween({2, 0.6f, 5}, {8, 0.6f, 5}, 0.5f), Ground(), false},
        {"terrain-terrain never", Ground(), Ground(), false},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on which shape comes first, so one row tests both orders of a
        // mixed pair.
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(ShapePairs, ContactGivesSeparationAndPushDirection) {
    Contact c;
    // A sphere sunk 0.2 into the top of a box is pushed up.
    ASSERT_TRUE(SegmentContact(BoxAt({0, 0, 0}, {1, 1, 1}), {0.3f, 1.3f, 0}, {0.3f, 1.3f, 0}, 0.5f, 0, c));
    // The centre is 0.3 above the top face and the radius is 0.5, so the distance is 0.3 - 0.5 =
    // -0.2; negative means sunk in.
    EXPECT_NEAR(c.distance, -0.2f, 1e-4f);
    EXPECT_NEAR(c.normal.y, 1, 1e-4f);
    EXPECT_NEAR(c.point.y, 1, 1e-4f);
    // A capsule whose segment passes through a box is pushed out along the shallowest axis.
    ASSERT_TRUE(SegmentContact(BoxAt({0, 0, 0}, {1, 1, 3}), {0.8f, 0, -5}, {0.8f, 0, 5}, 0.5f, 0, c));
    EXPECT_NEAR(c.normal.x, 1, 1e-4f);
    // The segment runs 0.2 inside the +x face, and the radius adds 0.5, giving 0.7 of depth.
    // Leaving along y would take 1 + 0.5 = 1.5.
    EXPECT_NEAR(c.distance, -0.7f, 1e-3f);
    // Close but apart, inside the margin.
    ASSERT_TRUE(SegmentContact(SphereAt({0, 0, 0}, 1), {0, 0, 1.6f}, {0, 0, 1.6f}, 0.5f, 0.2f, c));
    EXPECT_NEAR(c.distance, 0.1f, 1e-4f);
    // The gap is 1.6 - 1 - 0.5 = 0.1, which the margin of 0.2 above admits and 0.05 does not.
    EXPECT_FALSE(SegmentContact(SphereAt({0, 0, 0}, 1), {0, 0, 1.6f}, {0, 0, 1.6f}, 0.5f, 0.05f, c));
}

TEST(ShapePairs, SphereSweepAgainstACapsule) {
    float t;
    Vector3 n, p;
    WorldShape post = CapsuleBetween({0, 0, 10}, {0, 4, 10}, 0.5f);
    ASSERT_TRUE(SweepSphere(post, {0, 2, 0}, {0, 0, 1}, 0.5f, 20, t, n, p));
    // The centres are 10 apart and the radii add to 1, so the sphere travels 9 before touching.
    // The contact point lies on the post's surface, at z = 10 - 0.5.
    EXPECT_NEAR(t, 9, 1e-4f);
    EXPECT_NEAR(p.z, 9.5f, 1e-4f);
    // Passing over the top cap by 0.1.
    EXPECT_FALSE(SweepSphere(post, {0, 5.1f, 0}, {0, 0, 1}, 0.5f, 20, t, n, p));
    ASSERT_TRUE(SweepSphere(post, {0, 4.9f, 0}, {0, 0, 1}, 0.5f, 20, t, n, p));
    // The centre passes 0.9 above the cap's centre at y = 4, within the summed radii of 1, so the
    // normal points mostly up.
    EXPECT_GT(n.y, 0.5f);
}

} // namespace
