/*
 * Drives a player through an input record, frame by frame, and checks where it ends up, what its
 * controller reports and which animator parameters follow. The movement fixture wires input,
 * camera, capsule, controller, shooter and stamina together; a test sets the stick, steps the
 * scene and compares the distance with speed times time. Tests step once before measuring, so that
 * the player is settled first. The footstep fixture needs no movement: it hands a surface straight
 * to the footstep component and reads the played sound groups from a null audio backend.
 */
#include "engine/anim/Animator.h"
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "game/Controller/PlayerAnimation.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Footstep/Footstep.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/TagLayerManager.h"
#include "game/TopDownInput/TopDownInput.h"
#include "tests/support/SceneFixture.h"

#include <cmath>

using namespace engine;
using Quarn::Controller::QCharacterController;
using Quarn::Controller::TopDownCamaraController;
using Quarn::Controller::TopDownController;

namespace {

// Length of one frame, from which the expected distances are worked out: at speed 2 a frame covers
// 2/60, about 0.033.
constexpr float kDt = 1.0f / 60.0f;
// Floor() sets no layer, so floors stay on layer 0. The player is on layer 8, which keeps its own
// capsule out of the ground check.
constexpr int kGround = 0;

// A character on a wide floor (top at y 0) under a top-down camera, driven through the input record.
class Movement : public testing_support::SceneFixture {
protected:
    Movement() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Quarn::Controller::RegisterPlayerAnimation(AnimatorRegistry::Global());
        scene().Service<AudioManager>().SetBackend(backend);
        Scene::BuildScope build(scene());
        input = &Create("Input").AddComponent<Quarn::TopDownInput::TopDownInput>();
        // The box is 1 high and centred at -0.5, which puts its top at y 0.
        Floor({0, -0.5f, 0}, {60, 1, 60});

        auto& rig = Create("TopDownCamera");
        camera = &rig.AddComponent<TopDownCamaraController>();
        vcam = &Create("CameraRig").AddComponent<VirtualCamera>();
        camera->MainCamera = vcam;

        player = &Create("Player");
        player->SetLayer(8);
        capsule = &player->AddComponent<CharacterController>();
        // Half of the height 1.8, so the capsule reaches from 0 to 1.8 and the player's position
        // is at its feet.
        capsule->center = {0, 0.9f, 0};
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        animator = &player->AddComponent<Animator>(AnimatorController::LoadContent("anim/player.json"));
        controller = &player->AddComponent<TopDownController>();
        controller->ActiveController = true;
        controller->WalkSpeed = 2;
        controller->RunSpeed = 6;
        controller->RotateSpeed = 10;
        controller->OpenGravity = true;
        controller->OpenGroundCheck = true;
        controller->GravitySpeed = 9;
        controller->GroundLayer = LayerMask::Of(kGround);
        // The ground ray starts 0.3 above the feet and is 0.4 long, so it ends 0.1 below them. A
        // floor further down than that counts as no ground.
        controller->GroundCheckOffest = {0, 0.3f, 0};
        controller->GroundCheckDistance = 0.4f;
        shooter = &player->AddComponent<Quarn::Controller::TopDownShooter>();
        shooter->AimWalkSpeed = 1.5f;
        vitals = &player->AddComponent<QCharacterController>();
        vitals->MaxStamina = 100;
        vitals->CurStamina = 100;
        // Stamina changes are per second: running costs 10, and resting gives back 20.
        vitals->RunConsumeStamina = 10;
        vitals->CurStaminaReply = 20;
        vitals->CurHealth = 100;
        camera->Target = player;
    }

    // The position is the centre of the box, not its top. The turn tilts the box for slope tests.
    GameObject& Floor(Vector3 at, Vector3 size, Quaternion turn = Quaternion::Identity()) {
        auto& floor = Create("Floor");
        floor.SetTag("Grass");
        floor.transform().SetPositionAndRotation(at, turn);
        floor.AddComponent<BoxCollider>().SetSize(size);
        return floor;
    }
    // Writes straight into the input record. The values hold for later frames until the next call,
    // so a test must release the stick itself.
    void Stick(Vector2 direction, bool walk, bool run) {
        input->MoveDirection = direction;
        input->isWalk = walk;
        input->isRun = run;
    }
    Vector3 At() const { return player->transform().position(); }

    // Set by its initializer before the constructor body runs, which is why the body can already
    // pass it to the audio service.
    std::shared_ptr<NullAudioBackend> backend = std::make_shared<NullAudioBackend>();
    Quarn::TopDownInput::TopDownInput* input = nullptr;
    TopDownCamaraController* camera = nullptr;
    VirtualCamera* vcam = nullptr;
    GameObject* player = nullptr;
    CharacterController* capsule = nullptr;
    Animator* animator = nullptr;
    TopDownController* controller = nullptr;
    Quarn::Controller::TopDownShooter* shooter = nullptr;
    QCharacterController* vitals = nullptr;
};

TEST_F(Movement, WalkingMovesAtOnceWhileTheSpeedParameterLags) {
    Step();
    Stick({0, 1}, true, false);
    const Vector3 before = At();
    Step();
    // The body moves at the full target speed in the very first frame, while CurSpeed has only
    // begun to climb towards 2. Only the animator's Speed value is smoothed, not the distance
    // covered.
    EXPECT_NEAR(At().z - before.z, 2 * kDt, 1e-4f);
    EXPECT_FLOAT_EQ(controller->TargetSpeed, 2);
    EXPECT_LT(controller->CurSpeed, 0.4f);
    EXPECT_TRUE(animator->GetBool("isWalk"));
    EXPECT_TRUE(animator->GetBool("isMove"));
    EXPECT_TRUE(controller->isGround);
    RunFor(1.0f);
    // The start point was taken one frame before the one second run, so the expected time is 1 +
    // 1/60 seconds, about 2.03 units.
    EXPECT_NEAR(At().z - before.z, 2 * (1 + kDt), 0.05f);
    EXPECT_GT(controller->CurSpeed, 1.8f);
    EXPECT_NEAR(animator->GetFloat("Speed"), controller->CurSpeed, 1e-5f);
    EXPECT_NEAR(At().y, 0, 0.03f);
}

TEST_F(Movement, TheStickTurnsByTheCameraHeadingAndTheBodyFollows) {
    // A heading of 90 degrees turns stick up from +Z to +X, so one second of running at 6 gives 6
    // units along X and none along Z.
    camera->CameraAngle = 90;
    Step();
    Stick({0, 1}, false, true);
    const Vector3 before = At();
    RunFor(1.0f);
    // Stick up goes away from the camera, which faces +X.
    EXPECT_NEAR(At().x - before.x, 6, 0.15f);
    EXPECT_NEAR(At().z - before.z, 0, 1e-3f);
    EXPECT_GT(Vector3::Dot(player->transform().forward(), Vector3::Right()), 0.99f);
    // The strafe direction is the travel direction seen from the character: straight ahead.
    EXPECT_NEAR(controller->StrafeDirection.z, 1, 0.02f);
}

TEST_F(Movement, ADeflectionUnderATenthNeitherMovesNorTurns) {
    Step();
    const Quaternion facing = player->transform().rotation();
    // Just under the threshold of 0.1, with the walk flag set, so only the small deflection can be
    // what holds the player still.
    Stick({0.09f, 0}, true, false);
    const Vector3 before = At();
    Step(30);
    EXPECT_FALSE(controller->isMove);
    EXPECT_FALSE(animator->GetBool("isMove"));
    EXPECT_NEAR(Vector3::Distance(At(), before), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(player->transform().rotation(), facing), 0, 1e-3f);
}

TEST_F(Movement, AnExhaustedRunnerStandsStillButCanWalk) {
    Step();
    vitals->CurStamina = 1;
    Stick({1, 0}, false, true);
    Step(7); // 10 per second drains 1 in a tenth of a second; the clamp stops it at exactly 0
    ASSERT_EQ(vitals->CurStamina, 0);
    // Stamina has only just reached 0, so one more frame is run for the controller to turn that
    // into a target speed of 0.
    Step();
    EXPECT_EQ(controller->TargetSpeed, 0);
    const Vector3 stopped = At();
    Step(30);
    EXPECT_NEAR(Vector3::Distance(At(), stopped), 0, 1e-4f);
    // Still pushing the stick: no refill while the move input is held.
    EXPECT_EQ(vitals->CurStamina, 0);

    // Walking needs no stamina: 30 frames at speed 2 give 1 unit although the reserve is still
    // empty.
    Stick({1, 0}, true, false);
    Step(30);
    EXPECT_NEAR(At().x - stopped.x, 2 * 30 * kDt, 0.01f);
    Stick({0, 0}, false, false);
    Step(30);
    // Half a second at 20 per second gives about 10; the bound of 9 allows for a refill that
    // starts a little late.
    EXPECT_GT(vitals->CurStamina, 9);
}

TEST_F(Movement, MovingWithNoModeKeepsThePreviousTargetSpeed) {
    Step();
    Stick({1, 0}, false, true);
    Step(3);
    // With neither flag set no new target speed is chosen, so the 6 from the running frames stays
    // and a frame still covers 0.1.
    Stick({1, 0}, false, false);
    const Vector3 before = At();
    Step();
    EXPECT_FLOAT_EQ(controller->TargetSpeed, 6);
    EXPECT_NEAR(At().x - before.x, 6 * kDt, 1e-4f);
}

TEST_F(Movement, AimingForcesRunOffWalksAtTheAimSpeedAndLeavesTurningToTheShooter) {
    Step();
    const Quaternion facing = player->transform().rotation();
    Stick({1, 0}, false, true);
    // The run flag stays set in the input on purpose, so aiming has to override it. Ten frames at
    // 1.5 give 0.25 units, where running would give 1.
    input->isAim = true;
    const Vector3 before = At();
    Step(10);
    EXPECT_FALSE(controller->isRun);
    EXPECT_FALSE(animator->GetBool("isRun"));
    EXPECT_FLOAT_EQ(controller->TargetSpeed, 1.5f);
    EXPECT_NEAR(At().x - before.x, 1.5f * 10 * kDt, 1e-3f);
    // No gun is held, so the shooter does not turn the body either.
    EXPECT_NEAR(Quaternion::Angle(player->transform().rotation(), facing), 0, 1e-3f);
}

TEST_F(Movement, WalkingOffALedgeFallsAtTheGravitySpeedAndKeepsTheLastSlope) {
    // A gently tilted platform with its top near y 2 ends at x 3; the wide floor lies below it.
    Floor({-7, 1.5f, 0}, {20, 1, 20}, Quaternion::Euler(6, 0, 0));
    // The platform is centred at x -7 and 20 long, so the edge is one unit ahead. It is tilted
    // about the X axis, so walking along X stays at one height until the edge.
    player->transform().SetPosition({2.0f, 2.2f, 0});
    Step(20);
    ASSERT_TRUE(controller->isGround);
    ASSERT_TRUE(controller->isSlope);
    const float slope = controller->CurSlopeAngle;
    EXPECT_NEAR(slope, 6, 0.05f);

    Stick({1, 0}, true, false);
    int airborne = 0;
    float lastY = At().y, fallPerFrame = 0;
    // The edge is about 30 frames away at walking speed. The limit of 120 ends the loop if the
    // player never leaves the ground, and the ASSERT below then reports it.
    for (int i = 0; i < 120 && airborne < 5; ++i) {
        Step();
        if (!controller->isGround) {
            ++airborne;
            // Overwritten each airborne frame, so the check sees the fifth one. It still expects
            // 9/60, or 0.15, which shows a constant falling speed rather than one that builds up.
            fallPerFrame = lastY - At().y;
        }
        lastY = At().y;
    }
    ASSERT_EQ(airborne, 5);
    EXPECT_NEAR(fallPerFrame, 9 * kDt, 1e-3f);
    // The slope values are not cleared in the air: they keep the last measured ground, so code
    // that reads them should look at isGround too.
    EXPECT_TRUE(controller->isSlope);
    EXPECT_EQ(controller->CurSlopeAngle, slope);
    EXPECT_FALSE(animator->GetBool("isGround"));
    // A drop of about 2 units at speed 9 takes under a quarter of a second, so one second is ample
    // for landing.
    RunFor(1.0f);
    EXPECT_TRUE(controller->isGround);
    EXPECT_NEAR(At().y, 0, 0.1f);
}

TEST_F(Movement, TheFollowPointTracksItsTargetAndSwitchesTargetsInTheSameFrame) {
    camera->CameraAngle = 30;
    camera->CameraFollowPointerOffest = {0, 1, 0};
    Step();
    Transform* point = camera->CameraFollowPointer.Get();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(vcam->follow(), point);
    EXPECT_EQ(vcam->lookAt(), point);
    EXPECT_NEAR(point->eulerAngles().y, 30, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(point->position(), At() + Vector3{0, 1, 0}), 0, 1e-4f);

    auto& car = Create("Vehicle");
    car.transform().SetPosition({10, 0, -4});
    // The new target must be followed after a single Step, with no gliding across: the car's
    // position plus the offset of 1 in height.
    camera->Target = &car;
    Step();
    EXPECT_NEAR(Vector3::Distance(point->position(), Vector3{10, 1, -4}), 0, 1e-4f);
}

TEST_F(Movement, DeadOrSwitchedOffControllersStayPut) {
    Step();
    Stick({1, 0}, true, false);
    // The stick stays pushed through the whole test and the start point is never reset, so
    // movement in either stopped phase would show up. After Revive, ten frames at speed 2 give
    // about 0.33, just above the bound.
    controller->ActiveController = false;
    const Vector3 before = At();
    Step(10);
    EXPECT_NEAR(Vector3::Distance(At(), before), 0, 1e-5f);
    controller->ActiveController = true;
    vitals->Death();
    Step(10);
    EXPECT_NEAR(Vector3::Distance(At(), before), 0, 1e-5f);
    vitals->Revive();
    Step(10);
    EXPECT_GT(At().x - before.x, 0.3f);
}

TEST_F(Movement, TheGroundRayCanBeShownAsADebugLine) {
    controller->OpenShowRay = true;
    Step();
    Transform* ray = player->transform().Find("GroundRay");
    ASSERT_NE(ray, nullptr);
    auto* line = ray->gameObject().GetComponent<LineRenderer>();
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_NEAR(Vector3::Distance(line->GetPosition(0), At() + Vector3{0, 0.3f, 0}), 0, 1e-4f);
    // The line ends where the ray does: 0.3 up minus the length of 0.4 is -0.1.
    EXPECT_NEAR(Vector3::Distance(line->GetPosition(1), At() + Vector3{0, -0.1f, 0}), 0, 1e-4f);
    controller->OpenShowRay = false;
    Step();
    // The line object is hidden, not destroyed, so the pointer found earlier can still be used
    // here.
    EXPECT_FALSE(ray->gameObject().activeSelf());
}

// Footsteps by the surface under the character.
class Footsteps : public testing_support::SceneFixture {
protected:
    Footsteps() {
        scene().Service<AudioManager>().SetBackend(backend);
        auto bank = std::make_shared<SoundBank>();
        bank->LoadContentFolder("sound");
        scene().Service<AudioManager>().SetBank(bank);
        auto& managers = Create("GameManager");
        auto& tags = managers.AddComponent<Quarn::Manager::TagLayerManager>();
        tags.ConcreteTag = "Concrete", tags.WaterTag = "Water", tags.DirtTag = "Dirt",
        tags.MetalTag = "Metal";
        tags.RockTag = "Rock", tags.WoodTag = "Wood", tags.GrassTag = "Grass";
        managers.AddComponent<Quarn::Manager::GameManager>().tagLayerManager = &tags;
        steps = &Create("Player").AddComponent<Quarn::Footstep::Footstep>();
        steps->SimpleFootstepSound = "FootstepSimple";
        steps->ConcreteFootstepSound = "FootstepConcrete";
        steps->WoodFootstepSound = "FootstepWood";
        steps->DirtFootstepSound = "FootstepDirt";
        steps->WaterFootstepSound = "FootstepWater";
        steps->MetalFootstepSound = "FootstepMetal";
        steps->RockFootstepSound = "FootstepRock";
        steps->GrassFootstepSound = "FootstepGrass";
    }
    // Runs before the fixture's constructor, which already loads the sound folder and so needs the
    // content root.
    static void SetUpTestSuite() { Content::SetRoot(HOLDOUT_CONTENT_DIR); }

    // Puts a fresh tagged collider into the stored ray hit, so no real ray or floor is needed. Old
    // plays are cleared first, so the result holds only the groups this one step played.
    std::vector<std::string> StepOn(const std::string& tag) {
        backend->Clear();
        auto& ground = Create("Ground");
        ground.SetTag(tag);
        steps->raycastHit.collider = &ground.AddComponent<BoxCollider>();
        steps->PlayFootstep();
        std::vector<std::string> out;
        for (const auto& p : backend->Plays())
            out.push_back(p.voice.group);
        return out;
    }

    std::shared_ptr<NullAudioBackend> backend = std::make_shared<NullAudioBackend>();
    Quarn::Footstep::Footstep* steps = nullptr;
};

TEST_F(Footsteps, EachSurfaceTagPlaysItsOwnStep) {
    // Terrain is not among the tags set in the constructor, yet it must sound like dirt. An
    // untagged surface, checked after the loop, stays silent.
    const std::pair<const char*, const char*> table[] = {
        {"Concrete", "FootstepConcrete"}, {"Water", "FootstepWater"},  {"Dirt", "FootstepDirt"},
        {"Metal", "FootstepMetal"},       {"Rock", "FootstepRock"},    {"Wood", "FootstepWood"},
        {"Grass", "FootstepGrass"},       {"Terrain", "FootstepDirt"},
    };
    for (const auto& [tag, sound] : table)
        EXPECT_EQ(StepOn(tag), std::vector<std::string>{sound}) << tag;
    EXPECT_TRUE(StepOn("Untagged").empty());
}

TEST_F(Footsteps, NoGroundHitYetPlaysNothingAndSimpleModePlaysOneSoundEverywhere) {
    // No collider has been stored yet, so the component must cope with an empty hit.
    steps->PlayFootstep();
    EXPECT_TRUE(backend->Plays().empty());
    // Wood has its own sound, so getting the simple one shows that this mode ignores the surface
    // tag.
    steps->SimpleMode = true;
    EXPECT_EQ(StepOn("Wood"), std::vector<std::string>{"FootstepSimple"});
}

} // namespace
