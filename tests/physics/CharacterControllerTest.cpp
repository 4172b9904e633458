/*
 * Walks capsule characters through small built scenes and checks where they end up, then checks
 * how rigid bodies turn forces into motion. The walking tests split a path into short moves with a
 * little downward motion in each, so that contact with the ground comes from the moves themselves.
 * The rigid body tests set forces or velocity first and then advance the scene with Step(), since
 * position changes there only as fixed steps run.
 */
#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

class CharacterControllerTest : public PhysicsFixture {
protected:
    // `feet` is the transform's position itself, so a character standing on ground at height 0
    // reads y = 0. It is set before the controller is added, so the controller starts out in its
    // place.
    CharacterController& Character(Vector3 feet, std::string name = "player") {
        GameObject& go = Create(name);
        go.transform().SetPosition(feet);
        return go.AddComponent<CharacterController>();
    }
    // Moves in `frames` equal parts, as a walking character does frame by frame.
    void Walk(CharacterController& c, Vector3 total, int frames, float fall = 0) {
        // `total` is shared out over the frames, but `fall` is applied in full on each one:
        // Walk(c, {4, 0, 4}, 40, 0.01f) makes 40 moves of (0.1, -0.01, 0.1).
        for (int i = 0; i < frames; ++i)
            c.Move(total / static_cast<float>(frames) + Vector3{0, -fall, 0});
    }
    // Flat up to x = 5, then rising by `slope` metres per metre.
    void Hill(float slope) {
        GameObject& go = Create("hill");
        auto& t = go.AddComponent<Terrain>();
        // 41 samples 0.5 m apart make a square of 20 m. Sample 10 lies at x = 5, where the rise
        // starts, so with a slope of 0.3 the height at x = 9 is (9 - 5) * 0.3 = 1.2.
        const int n = 41;
        const float cell = 0.5f;
        std::vector<float> h(n * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                h[j * n + i] = std::max(0.0f, i * cell - 5) * slope;
        t.SetHeights(n, n, cell, h);
        go.AddComponent<TerrainCollider>();
    }
};

TEST_F(CharacterControllerTest, SlidesAlongAWallInsteadOfStopping) {
    Ground({-10, 0, -10}, 21, 1);
    Box({2, 1, 0}, {1, 4, 40}); // face at x = 1.5
    CharacterController& c = Character({0, 0, 0});
    Walk(c, {4, 0, 4}, 40, 0.01f);
    Vector3 p = c.transform().position();
    // The centre stops one capsule radius (0.5) short of the face at 1.5, give or take the skin.
    // The blocked x motion must not cost any z motion, which still covers its full 4 m.
    EXPECT_LE(p.x, 1.0f + c.skinWidth + 1e-3f);
    EXPECT_GT(p.x, 0.9f);
    EXPECT_NEAR(p.z, 4, 0.05f);
    EXPECT_NEAR(p.y, 0, 0.05f);
    EXPECT_TRUE(HasFlag(c.Move({0.1f, 0, 0}), CollisionFlags::Sides));
}

TEST_F(CharacterControllerTest, WalksOffALedgeAndFallsToTheGround) {
    Ground({-10, 0, -10}, 21, 1);
    Box({0, 0.5f, 0}, {4, 1, 4}); // platform top at y = 1, edge at x = 2
    CharacterController& c = Character({0, 1, 0});
    c.Move({0, -0.05f, 0});
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(c.transform().position().y, 1, 0.01f);
    Walk(c, {3, 0, 0}, 30, 0.01f);
    EXPECT_NEAR(c.transform().position().x, 3, 1e-3f);
    // Past the edge, nothing holds it up.
    c.Move({0, -0.1f, 0});
    EXPECT_FALSE(c.isGrounded());
    EXPECT_LT(c.transform().position().y, 0.95f);
    // A fall of 1 m takes about ten of these moves. The limit of 30 ends the loop even if the
    // ground is never found, and the check below then fails.
    for (int i = 0; i < 30 && !c.isGrounded(); ++i)
        c.Move({0, -0.1f, 0});
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(c.transform().position().y, 0, 0.01f);
}

TEST_F(CharacterControllerTest, StopsAgainstAnotherCapsule) {
    Ground({-10, 0, -10}, 21, 1);
    CharacterController& other = Character({2, 0, 0}, "other");
    CharacterController& c = Character({0, 0, 0});
    Walk(c, {3, 0, 0}, 30, 0.01f);
    // Two radii of 0.5 keep the centres 1 m apart, so the walk towards x = 3 ends at 2 - 1 = 1.
    // The other character must not be pushed, hence the exact comparison of its x.
    EXPECT_NEAR(c.transform().position().x, 1, 0.05f);
    EXPECT_EQ(other.transform().position().x, 2);
}

TEST_F(CharacterControllerTest, OtherBodiesShoveSidewaysOnlyNeverUpOrDown) {
    // A crowd presses in from every height: a short body under the hips, a tall one over the head, one
    // right on top. None lifts the character off the ground or presses it into it.
    struct Case {
        const char* what;
        Vector3 feet;   // of the other body
        float height;   // of the other body
        Vector3 motion; // of the character, into it
    };
    const Case cases[] = {
        {"a short body, walked onto", {0.7f, 0, 0}, 0.9f, {0.6f, 0, 0}},
        {"a body standing higher, walked under", {0.7f, 1.4f, 0}, 2, {0.6f, 0, 0}},
        {"a body right on top", {0, 1.6f, 0}, 2, {0.05f, 0, 0}},
        {"a body right below", {0, -1.6f, 0}, 2, {0.05f, 0, 0}},
    };
    Ground({-10, 0, -10}, 21, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharacterController& other = Character(k.feet, "other");
        other.height = k.height;
        // The height is written straight to a field after the controller was added, so Refresh()
        // follows before the second character walks into it.
        other.Refresh();
        CharacterController& c = Character({0, 0, 0});
        Walk(c, k.motion, 10, 0.01f);
        EXPECT_NEAR(c.transform().position().y, 0, 0.03f);
        // Both characters are switched off because the next case puts a new one at the same
        // origin, where these would get in its way.
        other.gameObject().SetActive(false);
        c.gameObject().SetActive(false);
    }
}

TEST_F(CharacterControllerTest, ClimbsGentleSlopesButNotSteepOnes) {
    Hill(0.3f); // about 17 degrees
    CharacterController& c = Character({3, 0, 5});
    Walk(c, {6, 0, 0}, 60, 0.05f);
    EXPECT_NEAR(c.transform().position().x, 9, 0.05f);
    EXPECT_NEAR(c.transform().position().y, 4 * 0.3f, 0.05f);
    EXPECT_TRUE(c.isGrounded());

    // Clears away the first hill and its character, with a step after the destroys, so that the
    // second climb meets just the steep hill.
    scene().Destroy(*scene().Find("hill"));
    scene().Destroy(c.gameObject());
    Step();
    Hill(2.0f); // about 63 degrees
    CharacterController& d = Character({3, 0, 5});
    Walk(d, {6, 0, 0}, 60, 0.05f);
    // Climbing would have brought it to x = 9 and y = 8. The margin past x = 5 leaves room for the
    // round bottom of the capsule to rest against the foot of the slope.
    EXPECT_LT(d.transform().position().x, 5.6f);
    EXPECT_LT(d.transform().position().y, 0.6f);
}

TEST_F(CharacterControllerTest, DisabledControllerNeitherMovesNorBlocks) {
    CharacterController& c = Character({0, 0, 0});
    c.SetEnabled(false);
    EXPECT_EQ(c.Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(c.transform().position().x, 0);
    EXPECT_FALSE(world().Raycast({-5, 1, 0}, {1, 0, 0}, 10));
    c.SetEnabled(true);
    // The same ray now hits, which shows that the miss above came from the disabled controller and
    // not from a badly aimed ray.
    EXPECT_TRUE(world().Raycast({-5, 1, 0}, {1, 0, 0}, 10));
}

TEST_F(CharacterControllerTest, IgnoresTriggersAndItsOwnChildren) {
    Ground({-10, 0, -10}, 21, 1);
    Box({1, 1, 0}, {1, 2, 1}).SetIsTrigger(true);
    CharacterController& c = Character({0, 0, 0});
    GameObject& shield = Create("shield", &c.transform());
    // The shield spans x = 0.3 to 0.9, overlapping the capsule of radius 0.5, so it would block
    // every step if it counted as an obstacle.
    shield.transform().SetLocalPosition({0.6f, 1, 0});
    shield.AddComponent<SphereCollider>().SetRadius(0.3f);
    Walk(c, {3, 0, 0}, 30, 0.01f);
    EXPECT_NEAR(c.transform().position().x, 3, 1e-3f);
}

class BodyTest : public PhysicsFixture {};

TEST_F(BodyTest, VelocityChangeIsIntegratedOnFixedSteps) {
    GameObject& go = Create("bullet");
    auto& body = go.AddComponent<Rigidbody>();
    body.mass = 5; // plays no part in a velocity change
    body.AddForce({0, 0, 10}, ForceMode::VelocityChange);
    EXPECT_EQ(body.velocity.z, 10);
    Step(1, 0.02f);
    // One step moves it 10 * 0.02 = 0.2 m, and the 49 further steps complete one second and 10 m.
    EXPECT_NEAR(go.transform().position().z, 0.2f, 1e-4f);
    Step(49, 0.02f);
    EXPECT_NEAR(go.transform().position().z, 10, 1e-3f);
}

TEST_F(BodyTest, KinematicBodiesStayPutAndIgnoreForces) {
    GameObject& go = Create("body");
    auto& body = go.AddComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = true;
    body.AddForce({0, 0, 10}, ForceMode::VelocityChange);
    Step(10, 0.02f);
    EXPECT_EQ(go.transform().position(), Vector3::Zero());
    EXPECT_EQ(body.velocity, Vector3::Zero());
}

TEST_F(BodyTest, GravityAndForcesAccelerate) {
    GameObject& go = Create("body");
    auto& body = go.AddComponent<Rigidbody>();
    body.useGravity = true;
    Step(50, 0.02f);
    EXPECT_NEAR(body.velocity.y, -9.81f, 1e-3f);
    // The exact fall after one second is 4.905 m. Stepping at 0.02 s gives about 5.003 or 4.807,
    // depending on whether velocity or position is updated first, and the tolerance admits both.
    EXPECT_NEAR(go.transform().position().y, -0.5f * 9.81f, 0.15f);
    body.useGravity = false;
    body.mass = 2;
    body.velocity = Vector3::Zero();
    body.AddForce({4, 0, 0}); // 4 N on 2 kg for one step
    Step(1, 0.02f);
    // Without a mode the force is divided by the mass and acts over the step: 4 / 2 * 0.02 = 0.04.
    EXPECT_NEAR(body.velocity.x, 2 * 0.02f, 1e-5f);
}

} // namespace
} // namespace physics_test
