// Models of primitive parts posed from their animator's state.
#include "app/window/FrameBuilder.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Json.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using engine::PrimitiveType;
using engine::Quaternion;
using engine::Vector3;

// The animator sits on the root and the parts hang under its "Model" child, so a test can move the
// root through the scene while the poser moves the model and its parts. The controller lists no
// transitions, so a test chooses the pose with Play and then builds a frame.
class ModelPoserTest : public testing_support::SceneFixture {
protected:
    ModelPoserTest() {
        engine::Input::SetScreenSize({1280, 720});
        json_ = nlohmann::json::parse(
            R"({"parameters": {}, "layers": [{"name": "Base", "default": "Idle", "states": [
            {"name": "Idle", "length": 2, "loop": true}, {"name": "Walk", "length": 1, "loop": true},
            {"name": "NormalAttack", "length": 1}, {"name": "Dead", "length": 1}]}]})");
        auto controller = engine::AnimatorController::Load(engine::JsonNode(json_, "poser.json"));
        engine::GameObject& root = Create("Raptor");
        engine::GameObject& model = Create("Model", &root.transform());
        auto skin = engine::Material::Create(engine::Color::Green());
        engine::AddPrimitivePart(model, "Torso", PrimitiveType::Sphere, {0, 1, 0}, {0.8f, 0.7f, 1.2f}, skin);
        for (const char* leg : {"LegFL", "LegFR", "LegBL", "LegBR"}) {
            // The fourth letter of the name picks front or back and the fifth left or right:
            // "LegFL" stands at x -0.3, z 0.3 and "LegBR" at x 0.3, z -0.3.
            const float x = leg[4] == 'L' ? -0.3f : 0.3f, z = leg[3] == 'F' ? 0.3f : -0.3f;
            legs[leg] = &engine::AddPrimitivePart(model, leg, PrimitiveType::Cylinder, {x, 0.4f, z},
                                                  {0.2f, 0.4f, 0.2f}, skin)
                             .transform();
        }
        jaw = &engine::AddPrimitivePart(model, "Jaw", PrimitiveType::Cube, {0, 1.1f, 0.8f},
                                        {0.3f, 0.1f, 0.4f}, skin)
                   .transform();
        modelRoot = &model.transform();
        animator = &root.AddComponent<engine::Animator>(controller);
        Step();
    }
    // Building a frame also poses the models in view, so the part transforms can be checked
    // straight afterwards.
    void Frame() { builder.Build(&scene(), 1280, 720); }
    // Turns an angle from the 0 to 360 range into a signed one, so 340 becomes -20 and opposite
    // swings can be compared by sign.
    static float Pitch(const engine::Transform* t) {
        float x = t->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }

    nlohmann::json json_;
    // The scene owns these transforms. Once a leg is destroyed its entry must not be used again.
    std::map<std::string, engine::Transform*> legs;
    engine::Transform* jaw = nullptr;
    engine::Transform* modelRoot = nullptr;
    engine::Animator* animator = nullptr;
    // One builder serves all frames of a test, so whatever it keeps about a model carries over
    // from frame to frame. The tests on drift and on destroyed parts rely on that.
    holdout::window::FrameBuilder builder;
};

TEST_F(ModelPoserTest, WalkSwingsDiagonalLegPairsAboutTheirHips) {
    animator->Play("Walk", 0, 0.25f);
    Frame();
    const float fl = Pitch(legs["LegFL"]), fr = Pitch(legs["LegFR"]), bl = Pitch(legs["LegBL"]),
                br = Pitch(legs["LegBR"]);
    // Without a real swing the comparisons below would also hold for four legs at rest, since all
    // their pitches would be zero.
    EXPECT_GT(std::abs(fl), 15.0f);
    EXPECT_NEAR(fl, br, 0.01f) << "front left moves with back right";
    EXPECT_NEAR(fr, bl, 0.01f);
    EXPECT_NEAR(fl, -fr, 0.01f);
    // The hip stays where it was: the leg turns about its top, not its middle.
    Vector3 hip = legs["LegFL"]->TransformPoint({0, 1, 0});
    // The leg's centre is at height 0.4 and its y scale is 0.4, so its local top at y 1 rests at
    // 0.4 + 0.4 = 0.8.
    Vector3 restHip = modelRoot->TransformPoint({-0.3f, 0.8f, 0.3f});
    EXPECT_NEAR((hip - restHip).Magnitude(), 0.0f, 0.02f);
}

TEST_F(ModelPoserTest, ModelsOutOfSightAreLeftAloneUntilTheyComeBack) {
    // Moves the root, not the model, because the model's own local transform belongs to the pose.
    // No frame has been built yet, so a leg that is left alone still has its rest pitch of zero.
    modelRoot->parent()->SetPosition({400, 0, 400});
    animator->Play("Walk", 0, 0.25f);
    Frame();
    EXPECT_NEAR(Pitch(legs["LegFL"]), 0.0f, 0.01f) << "not posed far outside the view";
    modelRoot->parent()->SetPosition({0, 0, 0});
    Frame();
    EXPECT_GT(std::abs(Pitch(legs["LegFL"])), 15.0f);
}

TEST_F(ModelPoserTest, WhatHangsOnAPosedPartIsDrawnWhereThePoseLeftIt) {
    // A copy of another template (a spur, a gun) hung at the foot of a leg; registered before the model it
    // hangs on, so that only the order of gathering can put it right.
    engine::GameObject& spur = Create("Spur");
    spur.MarkTemplateCopy();
    engine::AddPrimitivePart(spur, "Point", PrimitiveType::Capsule, {}, Vector3::One() * 0.2f,
                             engine::Material::Create(engine::Color::Red()));
    // Switching the root off and on registers the model's parts again, now behind the spur.
    // Without this the model would come first and the test would pass whatever the order of
    // gathering.
    modelRoot->parent()->gameObject().SetActive(false);
    modelRoot->parent()->gameObject().SetActive(true);
    spur.transform().SetParent(legs["LegFL"], false);
    // Local y -1 is the lower end of the leg, opposite the hip at y 1, where a swing moves it
    // furthest.
    spur.transform().SetLocalPosition({0, -1, 0});
    animator->Play("Walk", 0, 0.25f);
    Frame();
    const auto& buckets = builder.buckets();
    // The model has spheres, cylinders and cubes but no capsule, so this bucket holds the spur's
    // part alone.
    const auto it = buckets.find(engine::Mesh::Primitive(PrimitiveType::Capsule)->id());
    ASSERT_NE(it, buckets.end());
    ASSERT_EQ(it->second.opaque.size(), 1u);
    // The matrix is stored by columns, so elements 12 to 14 are the position the part is drawn at.
    // It is compared with the part's transform after the build, which still has the leg's pose.
    const float* drawn = it->second.opaque[0].model;
    const Vector3 foot = spur.transform().GetChild(0)->position();
    // Makes sure the leg did swing; at rest the old and new foot would be the same point and the
    // match would prove nothing.
    EXPECT_GT(std::abs(Pitch(legs["LegFL"])), 15.0f);
    EXPECT_NEAR(drawn[12], foot.x, 1e-4f);
    EXPECT_NEAR(drawn[13], foot.y, 1e-4f);
    EXPECT_NEAR(drawn[14], foot.z, 1e-4f) << "drawn at the swung foot, not where the leg was before";
}

TEST_F(ModelPoserTest, APartDestroyedBetweenFramesIsLeftOut) {
    animator->Play("Walk", 0, 0.25f);
    Frame();
    // The builder has already posed this leg once, so anything it remembers of it is out of date
    // by the next frame. Step lets the destruction take effect before that frame is built.
    scene().Destroy(legs["LegFL"]->gameObject());
    Step();
    animator->Play("Walk", 0, 0.75f);
    Frame();
    EXPECT_GT(std::abs(Pitch(legs["LegFR"])), 15.0f) << "the other legs still walk";
}

TEST_F(ModelPoserTest, PosesComeBackToRestAndNeverDrift) {
    const Vector3 rest = legs["LegFR"]->localPosition();
    // Poses fifty different moments of the walk, up to 49 * 0.013 = 0.637. If each pose were added
    // to the last one instead of to the rest pose, the error would pile up and show in the tight
    // position check at the end.
    for (int i = 0; i < 50; ++i) {
        animator->Play("Walk", 0, 0.013f * static_cast<float>(i));
        Frame();
    }
    animator->Play("Walk", 0, 0.0f);
    Frame();
    EXPECT_NEAR(Pitch(legs["LegFR"]), 0.0f, 0.01f);
    EXPECT_NEAR((legs["LegFR"]->localPosition() - rest).Magnitude(), 0.0f, 1e-4f);
}

TEST_F(ModelPoserTest, AttackOpensTheJawAndDeathLaysTheModelDown) {
    animator->Play("NormalAttack", 0, 0.5f);
    Frame();
    EXPECT_GT(Pitch(jaw), 20.0f);
    EXPECT_GT(modelRoot->localPosition().z, 0.1f) << "a lunge forward";
    animator->Play("Dead", 0, 1.0f);
    Frame();
    // The fallen model is rolled a quarter turn about z. The lunge came just before on the same
    // model, so the death pose has to replace the attack pose, not add to it.
    EXPECT_NEAR(modelRoot->localEulerAngles().z, 90.0f, 0.5f);
}

} // namespace

namespace {

// A soldier: arms and a hand in the model, the gun's anchor beside the model, three layers.
class GunnerPoserTest : public testing_support::SceneFixture {
protected:
    // Layer 0 moves the body, layer 1 is the limp and layer 2 the arms and gun. The limp layer
    // starts with weight 0, so it has no say until a test raises it.
    GunnerPoserTest() {
        engine::Input::SetScreenSize({1280, 720});
        json_ = nlohmann::json::parse(
            R"({"parameters": {"RandomIdle": {"type": "float"}, "Aim": {"type": "bool"},
              "InputX": {"type": "float"}, "InputY": {"type": "float"},
              "BeAttackDirectionX": {"type": "float"}, "BeAttackDirectionY": {"type": "float"}}, "layers": [
            {"name": "Base", "default": "Idle", "states": [
              {"name": "Idle", "length": 2, "loop": true}, {"name": "Walk", "length": 1, "loop": true},
              {"name": "BeAttack", "length": 0.6}, {"name": "Death", "length": 1.6}]},
            {"name": "Injured", "weight": 0, "default": "Limp", "states": [{"name": "Limp", "length": 1.4, "loop": true}]},
            {"name": "UpperBody", "default": "Unarmed", "states": [
              {"name": "Unarmed", "length": 1, "loop": true}, {"name": "Aim", "length": 1, "loop": true},
              {"name": "Fire", "length": 0.15, "loop": true}, {"name": "Reload", "length": 1.8}]}]})");
        auto controller = engine::AnimatorController::Load(engine::JsonNode(json_, "gunner.json"));
        engine::GameObject& root = Create("Player");
        engine::GameObject& model = Create("Model", &root.transform());
        auto cloth = engine::Material::Create(engine::Color::Green());
        engine::AddPrimitivePart(model, "Torso", PrimitiveType::Cube, {0, 1.13f, 0}, {0.5f, 0.52f, 0.28f}, cloth);
        // The order matters to the tests: legs[0] is the left leg at x -0.12 and legs[1] the right
        // one at x 0.12.
        for (const char* name : {"LegL", "LegR"})
            legs.push_back(&engine::AddPrimitivePart(model, name, PrimitiveType::Cube,
                                                     {name[3] == 'L' ? -0.12f : 0.12f, 0.46f, 0},
                                                     {0.17f, 0.72f, 0.19f}, cloth)
                                .transform());
        armL = &engine::AddPrimitivePart(model, "ArmL", PrimitiveType::Cube, {-0.33f, 1.1f, 0.02f},
                                         {0.13f, 0.5f, 0.14f}, cloth)
                    .transform();
        engine::AddPrimitivePart(model, "ArmR", PrimitiveType::Cube, {0.3f, 1.12f, 0.16f}, {0.13f, 0.14f, 0.42f},
                                 cloth);
        handR = &engine::AddPrimitivePart(model, "HandR", PrimitiveType::Sphere, {0.29f, 1.08f, 0.36f},
                                          {0.11f, 0.11f, 0.11f}, cloth)
                     .transform();
        // The anchor is a child of the root, not of the model, so it does not follow the body by
        // itself. The poser has to move it along, or the gun would hang in the air when the body
        // falls.
        gun = &Create("WeaponHandEquip", &root.transform()).transform();
        gun->SetLocalPosition({0.29f, 1.1f, 0.36f});
        modelRoot = &model.transform();
        animator = &root.AddComponent<engine::Animator>(controller);
        Step();
    }
    // Poses straight from the animator, as the renderer does before it reads the frame.
    void Frame() { poser.Pose({animator}, 0); }
    // Plays a state on layer 2 only; the base layer stays in whatever state it was in.
    void Upper(const char* state, float t) {
        animator->Play(state, 2, t);
        Frame();
    }
    float HandToGun() const { return (handR->position() - gun->position()).Magnitude(); }

    nlohmann::json json_;
    std::vector<engine::Transform*> legs;
    engine::Transform *armL = nullptr, *handR = nullptr, *gun = nullptr, *modelRoot = nullptr;
    engine::Animator* animator = nullptr;
    // Posing directly leaves the gun anchor where the pose put it, so the tests can measure it.
    // Building a frame puts the anchor back before it returns, which is why just one test uses the
    // builder.
    holdout::window::ModelPoser poser;
    holdout::window::FrameBuilder builder;
};

TEST_F(GunnerPoserTest, TheGunIsHeldLowRaisedLevelToAimAndKicksUpOnEachShot) {
    Frame();
    // The hand does not sit exactly on the anchor; at rest it is 0.02 below it. The first pose
    // therefore gives the distance that the last check expects to find again.
    const float grip = HandToGun();
    // The sideways gap between free arm and gun while held low, kept as the measure for how far
    // the arm reaches in when aiming.
    const float apart = std::abs(armL->position().x - gun->position().x);
    // The height part of the forward direction is the sine of the gun's tilt, so below -0.3 means
    // pointing down by more than 17 degrees, and zero means level.
    EXPECT_LT(gun->forward().y, -0.3f) << "held low at rest";
    Upper("Aim", 0.3f);
    EXPECT_NEAR(gun->forward().y, 0.0f, 0.02f);
    EXPECT_LT(std::abs(armL->position().x - gun->position().x), apart - 0.15f) << "the free arm reaches to the gun";
    Upper("Fire", 0.0f);
    EXPECT_GT(gun->forward().y, 0.1f) << "recoil right after the shot";
    // Taken at the height of the recoil. Later in the same state the gun must be further forward
    // than this.
    const float kicked = gun->position().z;
    Upper("Fire", 0.95f);
    EXPECT_NEAR(gun->forward().y, 0.0f, 0.02f) << "settled before the next shot";
    EXPECT_GT(gun->position().z, kicked) << "the recoil pushed the gun back";
    // The hand stays on the gun through every pose.
    EXPECT_NEAR(HandToGun(), grip, 0.01f);
}

TEST_F(GunnerPoserTest, TheRendererPutsTheGunAnchorBackOnceItHasReadTheFrame) {
    // Read before anything is posed, so these are the anchor's true rest values.
    const Vector3 rest = gun->localPosition();
    const Quaternion restRotation = gun->localRotation();
    animator->Play("Reload", 2, 0.4f);
    builder.Build(&scene(), 1280, 720);
    // The muzzle hangs under the anchor: shots start where they would without a window.
    EXPECT_NEAR((gun->localPosition() - rest).Magnitude(), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped before comparing.
    EXPECT_GT(std::abs(Quaternion::Dot(gun->localRotation(), restRotation)), 0.99999f);
    // The arm that holds it was posed and stays so until the next frame.
    poser.Pose({animator}, 0);
    // The same moment of the reload does move the anchor when posed directly. This proves that the
    // checks above passed because the anchor was put back, not because the pose left it alone.
    EXPECT_GT((gun->localPosition() - rest).Magnitude(), 0.01f);
}

TEST_F(GunnerPoserTest, ReloadTipsTheGunAndTheFreeArmFetchesAMagazine) {
    Upper("Reload", 0.15f);
    // Early in the reload, as the height from which the arm's reach downwards is measured.
    const float armHolding = armL->position().y;
    Upper("Reload", 0.375f);
    // The right direction is level while the gun is upright, so its height part shows the roll
    // whichever side the gun turns to.
    EXPECT_GT(std::abs(gun->right().y), 0.3f) << "the gun rolls onto its side";
    EXPECT_LT(armL->position().y, armHolding - 0.05f) << "the free arm goes down for the magazine";
    Upper("Reload", 1.0f);
    // Leaving the reload must clear the roll completely, with nothing carried into the next state.
    Upper("Unarmed", 0.0f);
    EXPECT_NEAR(gun->right().y, 0.0f, 0.01f);
}

TEST_F(GunnerPoserTest, ThreeDeathFallsTakeTheGunDownWithTheBody) {
    struct Case {
        float pose;
        Vector3 euler;
    };
    // The float parameter picks the fall: 0 rolls the body onto its side, 1 tips it onto its back
    // and 2 onto its front.
    for (const Case& c : {Case{0, {0, 0, 90}}, Case{1, {-90, 0, 0}}, Case{2, {90, 0, 0}}}) {
        animator->SetFloat("RandomIdle", c.pose);
        animator->Play("Death", 0, 1.0f);
        Frame();
        const Quaternion expected = Quaternion::Euler(c.euler);
        // Rotations are compared, not angles, because at a pitch of 90 degrees different Euler
        // angles can describe the same rotation.
        EXPECT_GT(std::abs(Quaternion::Dot(modelRoot->localRotation(), expected)), 0.999f) << c.pose;
        // The anchor rests at height 1.1, so ending below 0.7 means it was taken down with the
        // body.
        EXPECT_LT(gun->position().y, 0.7f) << "the gun fell with pose " << c.pose;
    }
}

TEST_F(GunnerPoserTest, AHitRocksTheBodyAwayFromTheBlowAndALimpShortensOneStride) {
    animator->Play("BeAttack", 0, 0.5f);
    Frame();
    EXPECT_LT(modelRoot->localPosition().z, -0.05f) << "no direction given: pushed back";
    float pitch = modelRoot->localEulerAngles().x;
    // Angles come back between 0 and 360, so a backward tilt of 15 degrees reads 345 and must be
    // made signed before it is compared.
    EXPECT_LT(pitch > 180 ? pitch - 360 : pitch, -10.0f);
    // A blow from the left pushes to the right: the top tips toward +x.
    animator->SetFloat("BeAttackDirectionX", 1);
    animator->SetFloat("BeAttackDirectionY", 0);
    // The state is not played again: the hit is still at 0.5 and only the direction has changed,
    // so any difference comes from the two parameters.
    Frame();
    EXPECT_GT(modelRoot->localPosition().x, 0.05f);
    // Turning the up vector shows directly which way the top of the body leans, without reading
    // Euler angles.
    EXPECT_GT((modelRoot->localRotation() * Vector3::Up()).x, 0.15f);

    // Gives the limp layer its full weight; at its starting weight of 0 both legs would swing
    // alike.
    animator->SetLayerWeight(1, 1);
    animator->Play("Walk", 0, 0.25f);
    Frame();
    // The size of the swing without its sign, since the two legs swing opposite ways.
    auto swing = [](const engine::Transform* t) {
        float x = t->localEulerAngles().x;
        return std::abs(x > 180 ? x - 360 : x);
    };
    EXPECT_LT(swing(legs[1]), 0.6f * swing(legs[0]));
}

TEST_F(GunnerPoserTest, SteppingSidewaysWhileAimingSwingsTheLegsSideways) {
    // The controller has no transitions, so this flag changes no state. Together with the input
    // direction it reaches the pose only as a parameter.
    animator->SetBool("Aim", true);
    animator->SetFloat("InputX", 1);
    animator->SetFloat("InputY", 0);
    animator->Play("Walk", 0, 0.25f);
    Frame();
    // Follows where the foot end of the leg points: a sideways swing shows in x and a forward one
    // in z. An x of 0.25 is a swing of about 14 degrees.
    const Vector3 down = legs[0]->localRotation() * Vector3::Down();
    EXPECT_GT(std::abs(down.x), 0.25f) << "the leg swings out to the side";
    EXPECT_LT(std::abs(down.z), 0.02f) << "not forward";
}

} // namespace
