/*
 * Plays scripted touches against the camera rig and its pinch zoom and reads the resulting field
 * of view. A pinch runs from Input through CameraZoom, which measures the change in finger
 * distance, to the rig, which adds a fifth of that change in degrees to the virtual camera. The
 * tests work in whole frames: touches are set first, then the scene steps, then the results are
 * read. Input is static state shared between tests, so the fixture resets it on the way in and on
 * the way out.
 */
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/VirtualCamera.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraZoom.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

using engine::Input;
using engine::Vector2;
using Quarn::Camera::CameraManager;
using Quarn::Ui::CameraZoom;

namespace {

class CameraRigTest : public testing_support::SceneFixture {
protected:
    CameraRigTest() {
        Input::Reset(); // 1280 × 720: the middle third is x 426..852, y 240..480
        vcam.fieldOfView = 40;
        player.SetTag("Player");
        player.transform().SetPosition({3, 0, 4});
        {
            // Waking waits for the closing brace, so the rig wakes with its angle and camera
            // already set. Without the scope it would wake inside AddComponent, before either
            // assignment.
            engine::Scene::BuildScope build(scene());
            auto& rigObject = Create("Camera rig", &holder.transform());
            rig = &rigObject.AddComponent<CameraManager>();
            rig->CameraRotateAugle = 30;
            rig->mainCamera = &vcam;
            zoom = &Create("Zoom").AddComponent<CameraZoom>();
        }
    }
    ~CameraRigTest() override { Input::Reset(); }

    // One frame with the given fingers down at the given positions (finger ids 0 and 1).
    void Frame(std::initializer_list<Vector2> fingers) {
        Input::BeginFrame();
        int id = 0;
        for (Vector2 p : fingers) {
            // A finger that is already down has to move instead of going down again. One left out
            // of the list is not lifted here; that takes Lift.
            bool down = false;
            for (const auto& t : Input::touches())
                down = down || t.fingerId == id;
            if (down)
                Input::TouchMove(id, p);
            else
                Input::TouchDown(id, p);
            ++id;
        }
        Step();
    }
    void Lift(int finger) {
        Input::BeginFrame();
        for (const auto& t : Input::touches())
            if (t.fingerId == finger) Input::TouchUp(finger, t.position);
        Step();
    }

    // These initializers run after the base fixture is built and before the constructor body,
    // which already uses all three objects.
    engine::VirtualCamera& vcam = Create("Top-down camera").AddComponent<engine::VirtualCamera>();
    engine::GameObject& player = Create("Player");
    engine::GameObject& holder = Create("Holder");
    CameraManager* rig = nullptr;
    CameraZoom* zoom = nullptr;
};

TEST_F(CameraRigTest, TheRigStandsAloneAtThePlayerWithItsHeading) {
    // The rig has left its parent by now, so moving the holder must not drag it along.
    holder.transform().SetPosition({100, 0, 0});
    EXPECT_EQ(CameraManager::_Instance, rig);
    EXPECT_EQ(rig->transform().parent(), nullptr);
    EXPECT_NEAR(rig->transform().eulerAngles().y, 30, 1e-3f);
    Step();
    EXPECT_EQ(rig->Player.Get(), &player);
    EXPECT_FLOAT_EQ(rig->initFov, 40);
    player.transform().SetPosition({-7, 1, 2});
    Step();
    EXPECT_FLOAT_EQ(rig->transform().position().x, -7);
    EXPECT_FLOAT_EQ(rig->transform().position().z, 2);
    // The angle reads back within 0 to 360: -45 + 360 = 315.
    rig->SetCameraRotate(-45);
    EXPECT_NEAR(rig->transform().eulerAngles().y, 315, 1e-3f);
}

TEST_F(CameraRigTest, ZoomButtonsAndSetZommChangeTheFieldOfViewWithoutLimits) {
    Step();
    rig->ZoomIn();
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 45);
    rig->ZoomOut();
    rig->ZoomOut();
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 35);
    // A fifth of -250 is -50 degrees, so 35 falls to -15, and nothing stops it at zero.
    rig->SetZomm(-250);
    EXPECT_FLOAT_EQ(vcam.fieldOfView, -15);
    EXPECT_TRUE(rig->gameObject().SendMessage("ZoomIn"));
    EXPECT_FLOAT_EQ(vcam.fieldOfView, -10);
}

TEST_F(CameraRigTest, SpreadingFiftyPixelsWidensTheViewByTenDegrees) {
    Frame({{560, 360}, {660, 360}});
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 40); // the first pinch frame only measures
    EXPECT_FALSE(zoom->FirstTouch);
    // The distance grows from 100 to 150 pixels, and 50 / 5 gives the 10 degrees.
    Frame({{535, 360}, {685, 360}});
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 50);
    EXPECT_FLOAT_EQ(zoom->Zoom, 50);
    Frame({{560, 360}, {660, 360}});
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 40);
}

TEST_F(CameraRigTest, AFingerOnTheStickAreaStopsThePinchAndResetsIt) {
    Frame({{560, 360}, {660, 360}});
    Frame({{150, 200}, {700, 360}}); // finger 0 on the left stick
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 40);
    EXPECT_TRUE(zoom->FirstTouch);
    // These fingers are 140 apart. Had the old distance of 100 been kept, the view would have
    // widened by 8 degrees.
    Frame({{560, 360}, {700, 360}});
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 40); // a fresh pinch starts by measuring
}

TEST_F(CameraRigTest, APinchResumedAfterLiftingAFingerJumpsFromTheOldDistance) {
    Frame({{560, 360}, {660, 360}}); // 100 pixels apart
    Lift(1);
    // A single finger neither zooms nor rearms FirstTouch, so the distance of 100 outlives the
    // gap.
    Frame({{560, 360}});
    EXPECT_FALSE(zoom->FirstTouch);
    Frame({{560, 360}, {760, 360}}); // 200 apart: continues from 100
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 40 + 100 / 5.0f);
}

TEST_F(CameraRigTest, MiddleThirdBoundsAreIncludedInWholePixels) {
    Frame({{426, 240}, {852, 480}});
    EXPECT_TRUE(zoom->CheckTouch1());
    EXPECT_TRUE(zoom->CheckTouch2());
    EXPECT_FALSE(zoom->FirstTouch);
    // Half a pixel outside one bound is enough to reject the finger and rearm the first touch.
    Frame({{425.5f, 300}, {852, 480}});
    EXPECT_FALSE(zoom->CheckTouch1());
    EXPECT_TRUE(zoom->FirstTouch);
    Frame({{500, 300}, {700, 480.5f}});
    EXPECT_FALSE(zoom->CheckTouch2());
}

TEST_F(CameraRigTest, ZoomSwitchedOffIgnoresPinchesAndRearmsTheFirstTouch) {
    Frame({{560, 360}, {660, 360}});
    zoom->OpenZoom = false;
    Frame({{500, 360}, {760, 360}});
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 40);
    EXPECT_TRUE(zoom->FirstTouch);
    zoom->OpenZoom = true;
    // This frame only measures the 260 pixels. Counting from the 100 of before the switch would
    // add 160 / 5 = 32 degrees.
    Frame({{500, 360}, {760, 360}});
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 40);
}

TEST_F(CameraRigTest, APinchWithoutARigDoesNothing) {
    engine::Destroy(rig->gameObject());
    // Destruction waits for the end of the frame, so the instance pointer is cleared only after
    // this step. From here on rig must not be used.
    Step();
    EXPECT_EQ(CameraManager::_Instance, nullptr);
    Frame({{560, 360}, {660, 360}});
    Frame({{500, 360}, {760, 360}});
    EXPECT_FLOAT_EQ(vcam.fieldOfView, 40);
    // The pinch is still measured, 260 - 100 = 160, but there is no rig to pass it on to the
    // camera.
    EXPECT_FLOAT_EQ(zoom->Zoom, 160);
}

} // namespace
