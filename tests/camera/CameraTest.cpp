/*
 * Checks the camera's projection against points worked out by hand, then checks how virtual
 * cameras steer the main camera from frame to frame. The first fixture fixes the screen at 1000 ×
 * 500, so the aspect is 2 and the centre is (500, 250), which the expected pixels rely on. The
 * second adds a tagged main camera, a target and a virtual camera that follows and looks at it.
 * Its tests change the target, the virtual camera or the impulses, step the scene, and then read
 * the pose that reached the main camera.
 */
#include "engine/render/Camera.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/CameraImpulse.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Camera;
using engine::CameraImpulses;
using engine::CameraImpulseSource;
using engine::Input;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::VirtualCamera;

namespace {

// The tolerance holds for each axis on its own, so the distance between the points may reach about
// 1.7 times it. A failed axis does not stop the others from being checked.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraTest : public testing_support::SceneFixture {
protected:
    CameraTest() {
        Input::Reset();
        Input::SetScreenSize({1000, 500});
    }
    // The screen size is static and would otherwise carry over into tests that expect another one.
    ~CameraTest() override { Input::Reset(); }

    // The tag is optional because the lookup of the main camera treats tagged and untagged cameras
    // differently.
    Camera& MakeCamera(const char* name = "Main Camera", bool tagged = true) {
        auto& go = Create(name);
        if (tagged) go.SetTag("MainCamera");
        return go.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, WorldToScreenOfKnownPoints) {
    Camera& cam = MakeCamera();
    cam.fieldOfView = 90; // tan(45°) = 1: the view spans ±depth vertically and ±2·depth across
    ExpectNear(cam.WorldToScreenPoint({0, 0, 10}), {500, 250, 10});
    // At depth 10 the half width is 20, so x = 10 lies halfway to the right edge: 500 + 0.5 · 500
    // = 750. The z of the result is the depth in world units, not a value from 0 to 1.
    ExpectNear(cam.WorldToScreenPoint({10, 0, 10}), {750, 250, 10});
    ExpectNear(cam.WorldToScreenPoint({0, -5, 10}), {500, 125, 10});
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -3}).z, 0); // behind the camera
}

TEST_F(CameraTest, ATopDownCameraShowsForwardAsUpOnTheScreen) {
    Camera& cam = MakeCamera();
    cam.fieldOfView = 90;
    cam.transform().SetPosition({0, 20, 0});
    cam.transform().SetEulerAngles({90, 0, 0}); // nose straight down
    // From a height of 20 the half height of the view is 20, so 5 units forward is a quarter of
    // the way up. Across, the half width is 40, and 10 units again make a quarter.
    ExpectNear(cam.WorldToScreenPoint({0, 0, 5}), {500, 250 + 0.25f * 250, 20});
    ExpectNear(cam.WorldToScreenPoint({10, 0, 0}), {500 + 0.25f * 500, 250, 20});
}

TEST_F(CameraTest, ProjectionAndViewMatricesAgreeWithWorldToViewport) {
    Camera& cam = MakeCamera();
    cam.fieldOfView = 40;
    cam.transform().SetPositionAndRotation({3, 12, -7}, Quaternion::Euler(55, 30, 0));
    const Vector3 points[] = {{0, 0, 0}, {4, 1, 2}, {-6, 0, 9}, {10, 3, -1}};
    for (Vector3 p : points) {
        Vector3 ndc = (cam.projectionMatrix() * cam.worldToCameraMatrix()).MultiplyPoint(p);
        Vector3 viewport = cam.WorldToViewportPoint(p);
        // Clip coordinates run from -1 to 1 and the viewport from 0 to 1, hence the half scale and
        // the shift.
        EXPECT_NEAR(ndc.x * 0.5f + 0.5f, viewport.x, 1e-4f);
        EXPECT_NEAR(ndc.y * 0.5f + 0.5f, viewport.y, 1e-4f);
        // View space has positive z in front of the camera, so its z equals the viewport depth
        // without a change of sign.
        EXPECT_NEAR(cam.worldToCameraMatrix().MultiplyPoint3x4(p).z, viewport.z, 1e-4f);
    }
}

TEST_F(CameraTest, ScreenCentreRayRunsAlongTheCameraForward) {
    Camera& cam = MakeCamera();
    cam.transform().SetPositionAndRotation({1, 15, -8}, Quaternion::Euler(60, 45, 0));
    engine::Ray ray = cam.ScreenPointToRay({500, 250});
    ExpectNear(ray.direction, cam.transform().forward(), 1e-4f);
    // The ray starts on the near plane, not at the camera's position.
    ExpectNear(ray.origin, cam.transform().position() + cam.transform().forward() * cam.nearClipPlane, 1e-4f);
}

TEST_F(CameraTest, ScreenPointsLeadBackToTheirWorldPoints) {
    Camera& cam = MakeCamera();
    cam.transform().SetPositionAndRotation({1, 15, -8}, Quaternion::Euler(60, 45, 0));
    for (Vector3 p : {Vector3{2, 0, 3}, Vector3{-4, 1, 0}, Vector3{6, -1, 7}}) {
        Vector3 s = cam.WorldToScreenPoint(p);
        engine::Ray ray = cam.ScreenPointToRay({s.x, s.y});
        Vector3 toPoint = p - ray.origin;
        // The direction has unit length, so the dot product is the distance along the ray to the
        // point nearest p. If the ray is right, that point is p itself.
        float along = Vector3::Dot(toPoint, ray.direction);
        EXPECT_GT(along, 0);
        ExpectNear(ray.GetPoint(along), p, 1e-3f);
        // s.z still carries the depth, which lets the screen point be turned back into one world
        // point instead of a ray.
        ExpectNear(cam.ScreenToWorldPoint(s), p, 1e-3f);
    }
}

TEST_F(CameraTest, MainIsTheTaggedCameraThenAnyEnabledOne) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& plain = MakeCamera("Minimap", false);
    EXPECT_EQ(Camera::Main(), &plain);
    Camera& main = MakeCamera();
    EXPECT_EQ(Camera::Main(), &main);
    // The tag counts only while the camera is enabled, so the lookup falls back to the untagged
    // one.
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &plain);
    engine::Destroy(plain.gameObject());
    Step();
    // The tagged camera still exists but is disabled, so with the other gone nothing qualifies.
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, AspectFollowsTheScreenAndSurvivesAZeroHeight) {
    Camera& cam = MakeCamera();
    EXPECT_FLOAT_EQ(cam.aspect(), 2);
    Input::SetScreenSize({2400, 1080});
    EXPECT_FLOAT_EQ(cam.aspect(), 2400.0f / 1080.0f);
    Input::SetScreenSize({800, 0});
    // A height of zero gives a square aspect instead of a division by zero.
    EXPECT_FLOAT_EQ(cam.aspect(), 1);
}

class VirtualCameraTest : public CameraTest {
protected:
    // Members are built in the order of their declaration, so the main camera exists before the
    // target and the virtual camera. With the target at (5, 0, 5), the offset puts the camera at
    // (5, 10, -1).
    VirtualCameraTest() : main(MakeCamera()) {
        target.transform().SetPosition({5, 0, 5});
        vcam.followOffset = {0, 10, -6};
        vcam.SetFollow(&target.transform());
        vcam.SetLookAt(&target.transform());
    }

    Camera& main;
    engine::GameObject& target = Create("Follow point");
    VirtualCamera& vcam = Create("Top-down camera").AddComponent<VirtualCamera>();
};

TEST_F(VirtualCameraTest, FollowsWithTheBodyOffsetAndLooksAtTheTarget) {
    vcam.fieldOfView = 45;
    Step();
    ExpectNear(main.transform().position(), {5, 10, -1});
    ExpectNear(main.transform().forward(), Vector3{0, -10, 6}.Normalized(), 1e-4f);
    EXPECT_FLOAT_EQ(main.fieldOfView, 45);
    // The target sits at the screen centre, at a depth equal to the length of the offset: √(10² +
    // 6²) = √136.
    ExpectNear(main.WorldToScreenPoint(target.transform().position()), {500, 250, std::sqrt(136.0f)});

    target.transform().SetPosition({-2, 0, 3});
    Step();
    ExpectNear(main.transform().position(), {-2, 10, -3});
}

TEST_F(VirtualCameraTest, TheOffsetTurnsWithTheTargetHeading) {
    target.transform().SetEulerAngles({0, 90, 0});
    Step();
    // A heading of 90 degrees turns the offset's -6 along z into -6 along x: 5 - 6 = -1, while z
    // stays 5.
    ExpectNear(main.transform().position(), {-1, 10, 5});
    // Ahead of the target (along its heading, +X) shows above the centre, its right (-Z) to the right.
    Vector3 ahead = main.WorldToScreenPoint({8, 0, 5});
    EXPECT_NEAR(ahead.x, 500, 1e-2f);
    EXPECT_GT(ahead.y, 250);
    Vector3 right = main.WorldToScreenPoint({5, 0, 2});
    EXPECT_GT(right.x, 500);
    EXPECT_NEAR(right.y, 250, 1e-2f);

    vcam.offsetFollowsHeading = false;
    Step();
    ExpectNear(main.transform().position(), {5, 10, -1});
}

TEST_F(VirtualCameraTest, DampingLagsBehindAndCatchesUp) {
    vcam.damping = 0.3f;
    Step();
    ExpectNear(main.transform().position(), {5, 10, -1}); // a new live camera starts on its target
    target.transform().SetPosition({15, 0, 5});
    // One damped frame covers only part of the 10 units, so x must lie strictly between the old
    // place and the new one.
    Step();
    float x = main.transform().position().x;
    EXPECT_GT(x, 5);
    EXPECT_LT(x, 14);
    Step(180);
    EXPECT_NEAR(main.transform().position().x, 15, 1e-2f);
}

TEST_F(VirtualCameraTest, HighestPriorityIsLiveAndTheLatestWinsATie) {
    auto& other = Create("Death camera");
    other.transform().SetPosition({0, 40, 0});
    auto& death = other.AddComponent<VirtualCamera>();
    auto* brain = scene().FindService<engine::CameraBrain>();
    ASSERT_NE(brain, nullptr);
    // The choice is already visible before a step; the pose reaches the main camera with the next
    // one.
    EXPECT_EQ(brain->LiveCamera(), &death); // same priority, enabled later
    Step();
    // This camera follows nothing, so its own position is used unchanged.
    ExpectNear(main.transform().position(), {0, 40, 0});

    vcam.priority = 20;
    Step();
    EXPECT_TRUE(vcam.IsLive());
    ExpectNear(main.transform().position(), {5, 10, -1});

    // Deactivating the object takes its camera out of the choice despite the higher priority.
    vcam.gameObject().SetActive(false);
    Step();
    EXPECT_EQ(brain->LiveCamera(), &death);
    ExpectNear(main.transform().position(), {0, 40, 0});
}

TEST_F(VirtualCameraTest, WithoutALookAtTheCameraKeepsItsOwnRotation) {
    // Only the aim is dropped; the follow target still decides the position.
    vcam.SetLookAt(nullptr);
    vcam.transform().SetEulerAngles({70, 0, 0});
    Step();
    ExpectNear(main.transform().forward(), Quaternion::Euler(70, 0, 0) * Vector3::Forward(), 1e-4f);
}

TEST_F(VirtualCameraTest, AFollowTargetThatIsDestroyedLeavesTheCameraWhereItWas) {
    Step();
    engine::Destroy(target);
    // The target goes at the end of the first frame, so the second one is the frame that runs
    // without it.
    Step(2);
    ExpectNear(main.transform().position(), {5, 10, -1});
}

TEST_F(VirtualCameraTest, ImpulseShakesTheCameraAndDecaysToRest) {
    auto& source = target.AddComponent<CameraImpulseSource>();
    Step();
    const Vector3 rest = main.transform().position();
    source.GenerateImpulse({0, 0, 2});
    Step();
    Vector3 first = main.transform().position() - rest;
    EXPECT_GT(first.z, 0.1f); // first along the impulse's velocity
    EXPECT_NEAR(first.x, 0, 1e-5f);

    float biggestLate = 0;
    // Enough frames to outlast the impulse at 60 a second; the extra one makes up for the fraction
    // lost in the cast.
    int frames = static_cast<int>(source.duration * 60) + 1;
    for (int i = 0; i < frames; ++i) {
        Step();
        // Only the second half counts, so the early swing cannot hide whether the shake dies down.
        if (i > frames / 2)
            biggestLate = std::max(biggestLate, std::fabs(main.transform().position().z - rest.z));
    }
    EXPECT_LT(biggestLate, first.z); // decaying
    EXPECT_TRUE(scene().Service<CameraImpulses>().AtRest());
    // The shake is laid over the followed pose and does not build up in it, so the camera returns
    // to exactly where it rested.
    ExpectNear(main.transform().position(), rest, 1e-5f);
}

TEST_F(VirtualCameraTest, DefaultImpulseAndAPausedShake) {
    auto& source = target.AddComponent<CameraImpulseSource>();
    Step();
    const Vector3 rest = main.transform().position();
    source.GenerateImpulse();
    Step(2);
    Vector3 shaken = main.transform().position();
    EXPECT_LT(shaken.y, rest.y); // the default velocity points down
    engine::Time::SetTimeScale(0);
    // With time stopped the shake neither advances nor decays: the camera holds its displaced
    // position through all 60 frames.
    Step(60);
    ExpectNear(main.transform().position(), shaken, 1e-5f);
    // The scale is global. The checks above do not end the test when they fail, so this line is
    // still reached.
    engine::Time::SetTimeScale(1);
    Step(60);
    ExpectNear(main.transform().position(), rest, 1e-5f);
}

TEST_F(VirtualCameraTest, ImpulsesAddUpAndDegenerateOnesAreIgnored) {
    auto& impulses = scene().Service<CameraImpulses>();
    // A zero here or a NaN in the vector must leave nothing behind; one stored NaN would spread
    // into the sum of all the displacements.
    impulses.Add({1, 0, 0}, 0, 10);
    impulses.Add({NAN, 0, 0}, 1, 10);
    EXPECT_TRUE(impulses.AtRest());
    impulses.Add({1, 0, 0}, 1, 10);
    impulses.Add({0, 1, 0}, 1, 10);
    Step();
    Vector3 d = impulses.Displacement();
    EXPECT_GT(d.x, 0);
    // Two impulses that differ only in their axis must contribute equally, which shows that they
    // are summed and neither replaces the other.
    EXPECT_NEAR(d.x, d.y, 1e-6f);
    EXPECT_EQ(impulses.LiveCount(), 2);
}

} // namespace
