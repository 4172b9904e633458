/*
 * Pins the math types to known values, one behaviour per test, with no state shared between tests.
 * The first rotation tests fix the sign of yaw, pitch and roll on single axes. The tests after
 * them build on those signs: composition, the way back to angles, look rotations and the matrix
 * built from a rotation. Results are compared within tolerances, since the trigonometry rounds.
 */
#include "engine/math/Curve.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The tolerance is absolute and applies to each component apart, so large expected values need a
// wider eps. EXPECT rather than ASSERT lets one failure still report the other components.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Rotation, PositiveYawTurnsForwardTowardRight) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
}

TEST(Rotation, PositivePitchTurnsTheNoseDown) {
    ExpectNear(Quaternion::Euler(30, 0, 0) * Vector3::Forward(),
               {0, -std::sin(30 * kDeg2Rad), std::cos(30 * kDeg2Rad)});
}

TEST(Rotation, MinusNinetyPitchPointsForwardUp) {
    ExpectNear(Quaternion::Euler(-90, 0, 0) * Vector3::Forward(), Vector3::Up());
}

TEST(Rotation, PositiveRollTurnsRightTowardUp) {
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Rotation, EulerIsYawThenPitchThenRollAboutTheirAxes) {
    const Vector3 cases[] = {{10, 20, 30}, {-75, 160, -5}, {90, 0, 45}, {0, -270, 180}, {33, 33, -33}};
    // The product applies its rightmost factor first, so a vector is rolled, then pitched, then
    // yawed. The cases include a pitch of 90, where yaw and roll turn about the same line, and
    // angles outside 0 to 360.
    for (Vector3 e : cases) {
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::Up()) *
                                    Quaternion::AngleAxis(e.x, Vector3::Right()) *
                                    Quaternion::AngleAxis(e.z, Vector3::Forward());
        const Quaternion q = Quaternion::Euler(e);
        // Compared by angle because q and -q are the same rotation, which a comparison by
        // component would call different.
        EXPECT_LT(Quaternion::Angle(q, composed), 0.01f) << e.x << "," << e.y << "," << e.z;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
}

TEST(Rotation, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {80, 190, 0}, {0, 0, 0}};
    for (Vector3 e : cases) {
        Vector3 back = Quaternion::Euler(e).EulerAngles();
        // Several angle triples can describe one rotation, so the rotations are compared and the
        // triple itself only has to lie in [0, 360).
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0.01f) << e.x << "," << e.y;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    ExpectNear(Quaternion::Euler(10, 20, 30).EulerAngles(), {10, 20, 30}, 1e-3f);
}

TEST(Rotation, LookRotationFacesTheDirectionWithUpKept) {
    // The direction need not have unit length: (1, 0, 1) is √2 long and gives a yaw of 45.
    Quaternion q = Quaternion::LookRotation({1, 0, 1});
    ExpectNear(q * Vector3::Forward(), Vector3{1, 0, 1}.Normalized());
    ExpectNear(q * Vector3::Up(), Vector3::Up());
    EXPECT_NEAR(q.EulerAngles().y, 45.0f, 1e-3f);
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // Looking along the up axis leaves the roll undetermined, so only the forward direction is
    // checked.
    ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
}

TEST(Rotation, SlerpHalfwayAndEnds) {
    Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Slerp(a, b, 0.5f).EulerAngles().y, 45.0f, 1e-3f);
    EXPECT_LT(Quaternion::Angle(Quaternion::Slerp(a, b, 1.0f), b), 1e-3f);
    EXPECT_LT(Quaternion::Angle(Quaternion::Slerp(a, b, 2.0f), b), 1e-3f);  // clamped
    // The last argument is a step in degrees: 30 of the 90 between a and b are covered.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 30), a), 30.0f, 1e-2f);
}

TEST(Vectors, AngleBetweenAndSlerp) {
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Back()), 180.0f, 1e-3f);
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Right()), 0.0f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-4f);
    ExpectNear(Vector3::Slerp(Vector3::Forward(), Vector3::Right(), 0.5f), Vector3{1, 0, 1}.Normalized());
    // Direction and length blend separately: halfway between lengths 2 and 4 is 3, along the
    // diagonal.
    ExpectNear(Vector3::Slerp(Vector3::Forward() * 2, Vector3::Right() * 4, 0.5f), Vector3{1, 0, 1}.Normalized() * 3);
    // Opposite vectors have no single arc between them, so only the length is checked; a straight
    // blend would pass through zero here.
    EXPECT_NEAR(Vector3::Slerp(Vector3::Forward(), Vector3::Back(), 0.5f).Magnitude(), 1.0f, 1e-4f);
}

TEST(Scalars, DeltaAngleAndRepeat) {
    // The difference takes the short way round: 350 to 10 crosses 360 and gives 20, not -340.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-30, 360), 330);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
}

TEST(Smoothing, CriticallyDampedReachesTargetWithoutOvershoot) {
    float v = 0, x = 0;
    float maxSeen = 0;
    for (int i = 0; i < 300; ++i) {
        // SmoothDamp keeps its velocity in v, so the same variable must be passed on each step.
        // 300 steps of 1/60 s make 5 s, many times the 0.3 s smoothing time.
        x = Mathf::SmoothDamp(x, 10, v, 0.3f, 1 / 60.0f);
        maxSeen = std::max(maxSeen, x);
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    EXPECT_LE(maxSeen, 10.0f);

    Vector3 vel, p;
    for (int i = 0; i < 300; ++i) p = Vector3::SmoothDamp(p, {5, 0, -5}, vel, 0.2f, 1 / 60.0f);
    ExpectNear(p, {5, 0, -5}, 1e-3f);
    // Roughly smoothTime to cover most of the way.
    float v2 = 0;
    float y = 0;
    // 18 steps of 1/60 s make 0.3 s, exactly one smoothing time.
    for (int i = 0; i < 18; ++i) y = Mathf::SmoothDamp(y, 1, v2, 0.3f, 1 / 60.0f);
    EXPECT_GT(y, 0.3f);
    EXPECT_LT(y, 0.95f);
}

TEST(Curves, EvaluateBetweenAndOutsideKeys) {
    Curve line = Curve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(line.Evaluate(1), 2);
    // Outside its keys the curve holds the end values: extending the slope of 2 would give -2 here
    // and 6 at time 3.
    EXPECT_FLOAT_EQ(line.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(line.Evaluate(3), 4);
    Curve ease = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
    EXPECT_EQ(Curve().Evaluate(0.5f), 0.0f);
}

TEST(Matrices, TrsInverseAndProjection) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // Scale comes first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), yaw 90
    // turns it to (2, 0, 0), and the move gives (3, 2, 3).
    ExpectNear(m.MultiplyPoint3x4({0, 0, 1}), {3, 2, 3});
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({4, 5, 6})), {4, 5, 6}, 1e-3f);
    Matrix4x4 p = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.1f, 100);
    // Points in front of the camera have positive z, and depth runs from -1 at the near plane to 1
    // at the far one, after the divide by w.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.1f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1.0f, 1e-3f);
}

} // namespace
