/*
 * Plays the parachute arrival in a small scene and checks the flashlight as well. The fixture
 * builds a ground, a camera aimed at the helicopter, an inactive player and an inactive parachute,
 * then steps one frame before a test acts. JumpFly places the parachute below the helicopter and
 * gives it the camera; later frames lower it until its ground ray hits, which activates the
 * player, hands the camera on and fires the landing event. The tests read positions, active flags
 * and the landing count, so a change to the fixture's heights or speeds shifts their expected
 * numbers.
 */
#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBank.h"
#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Other/Flashlight.h"
#include "game/Other/Parachute.h"
#include "game/Other/Parachuting.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using Quarn::Other::Parachute;
using Quarn::Other::Parachuting;

namespace {

class Arrival : public testing_support::SceneFixture {
protected:
    Arrival() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        auto bank = std::make_shared<SoundBank>();
        bank->LoadContentFolder("sound");
        scene().Service<AudioManager>().SetBank(bank);
        Layers::SetName(12, "Ground");
        GameObject& ground = Create("Ground");
        ground.SetLayer(12);
        ground.transform().SetPosition({0, -0.5f, 0});
        // The box is 1 high and centred at y -0.5, so its top face lies at y 0, the height the
        // landing test expects for the player.
        ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});

        camera = &Create("Camera").AddComponent<Quarn::Controller::TopDownCamaraController>();
        helicopter = &Create("Helicopter");
        helicopter->transform().SetPosition({3, 20, 4});
        camera->Target = helicopter;
        player = &Create("Player");
        player->SetActive(false);

        GameObject& chute = Create("Parachute");
        parachute = &chute.AddComponent<Parachute>();
        parachute->Helicopter = helicopter;
        // With the helicopter at (3, 20, 4) this offset puts the parachute at (3, 18, 4) when the
        // jump begins.
        parachute->ParachutingOffest = {0, -2, 0};
        parachute->FallSpeed = 6;
        parachute->Player = player;
        parachute->GroundCheckPointer = &chute.transform();
        // The ray starts at the parachute's own transform and reaches 0.5 down. From height 18 at
        // speed 6 the ground is therefore met after about 17.5 / 6 = 2.9 seconds.
        parachute->GroundCheckDistance = 0.5f;
        parachute->GroundLayer = LayerMask::Of(12);
        parachute->BackgroundMusic = "BackgroundMusic";
        parachute->LandingEvent.AddListener([this] { ++landings; });
        chute.SetActive(false);
        jump = &helicopter->AddComponent<Parachuting>();
        jump->parachute = parachute;
        Step();
    }
    float Height() const { return parachute->transform().position().y; }

    Quarn::Controller::TopDownCamaraController* camera = nullptr;
    GameObject* helicopter = nullptr;
    GameObject* player = nullptr;
    Parachute* parachute = nullptr;
    Parachuting* jump = nullptr;
    // Raised by LandingEvent, so a landing reported twice would show as 2.
    int landings = 0;
};

TEST_F(Arrival, TheJumpDropsTheParachuteBesideTheAircraftAndTheCameraFollowsItDown) {
    jump->JumpFly();
    EXPECT_TRUE(parachute->gameObject().activeSelf());
    EXPECT_EQ(parachute->transform().position(), (Vector3{3, 18, 4}));
    EXPECT_EQ(camera->Target.Get(), &parachute->gameObject());
    Step(60);
    EXPECT_NEAR(Height(), 18 - 6, 0.01f) << "one second at the fall speed";
    EXPECT_FALSE(player->activeSelf());
    EXPECT_EQ(landings, 0);
}

TEST_F(Arrival, LandingPutsThePlayerOnTheGroundWithTheCameraAndTheMusicAndHidesTheParachuteLater) {
    jump->JumpFly();
    int frames = 0;
    // A landing takes about 175 frames here. The limit of 1000 turns a parachute that stays in the
    // air into a failed assertion instead of an endless loop.
    while (!parachute->Landed() && frames < 1000) {
        Step();
        ++frames;
    }
    ASSERT_TRUE(parachute->Landed());
    EXPECT_TRUE(player->activeSelf());
    EXPECT_NEAR(player->transform().position().x, 3, 1e-4f);
    EXPECT_NEAR(player->transform().position().y, 0, 1e-3f) << "on the ground the ray found";
    EXPECT_NEAR(player->transform().position().z, 4, 1e-4f);
    EXPECT_EQ(camera->Target.Get(), player);
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(scene().Service<AudioManager>().IsPlaying("BackgroundMusic"));

    // The empty parachute sinks on, in sight, for five seconds.
    const float landedAt = Height();
    // In 4.9 seconds at speed 6 it sinks about 29 units, so a drop of more than 25 shows that the
    // landing did not stop it. The next 0.2 seconds cross the five-second mark.
    RunFor(4.9f);
    EXPECT_TRUE(parachute->gameObject().activeSelf());
    EXPECT_LT(Height(), landedAt - 25);
    RunFor(0.2f);
    EXPECT_FALSE(parachute->gameObject().activeSelf());
    EXPECT_EQ(landings, 1);

    // A second jump is refused.
    jump->JumpFly();
    EXPECT_FALSE(parachute->gameObject().activeSelf());
    EXPECT_EQ(camera->Target.Get(), player);
}

// The parachute appears at 2.3 - 2 = 0.3 above the ground, within the ray's 0.5, so a single frame
// has to be enough to land.
TEST_F(Arrival, GroundFoundOnTheFrameOfTheJumpLandsThePlayerAtOnce) {
    helicopter->transform().SetPosition({0, 2.3f, 0});
    jump->JumpFly();
    Step();
    EXPECT_TRUE(parachute->Landed());
    EXPECT_TRUE(player->activeSelf());
}

// The ground is on layer 12, so a mask of layer 20 makes the ray pass it by. In 300 frames the
// parachute sinks about 30 units, from 18 to well below the ground's surface.
TEST_F(Arrival, WithoutGroundBelowTheParachuteFallsOnAndNobodyLands) {
    parachute->GroundLayer = LayerMask::Of(20);
    jump->JumpFly();
    Step(300);
    EXPECT_FALSE(parachute->Landed());
    EXPECT_FALSE(player->activeSelf());
}

TEST_F(Arrival, TheGroundRayIsDrawnOnlyWhileAskedForAndTurnsGreenOnTheGround) {
    const auto ray = [&]() -> LineRenderer* {
        return parachute->gameObject().GetComponentInChildren<LineRenderer>(true);
    };
    jump->JumpFly();
    Step(3);
    EXPECT_EQ(ray(), nullptr) << "no debug line unless asked for";
    parachute->OpenShowRay = true;
    Step();
    LineRenderer* line = ray();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->gameObject().activeInHierarchy());
    const Vector3 origin = parachute->transform().position();
    const std::vector<Vector3> points = line->WorldPositions();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(Vector3::Distance(points[0], origin), 0, 1e-4f) << "from the check point";
    EXPECT_NEAR(Vector3::Distance(points[1], origin + Vector3{0, -0.5f, 0}), 0, 1e-4f) << "down, the ray's length";
    EXPECT_GT(line->startColor.r, line->startColor.g) << "red while no ground is found";
    while (!parachute->Landed()) Step();
    EXPECT_GT(line->startColor.g, line->startColor.r) << "green on the ground";
    parachute->OpenShowRay = false;
    // Called directly, without a frame step, to show that the check itself puts the line away once
    // the flag is off. The line object is kept and only deactivated.
    parachute->CheckGround();
    EXPECT_FALSE(line->gameObject().activeSelf());
}

// Nobody calls JumpFly here. The two runs stop just before and just after the wait of 2 seconds,
// with room for the frame the fixture has already stepped.
TEST_F(Arrival, APlayerWhoDoesNotJumpIsDroppedAfterTheWait) {
    jump->AutoJumpTime = 2;
    RunFor(1.9f);
    EXPECT_FALSE(parachute->Parachuted);
    RunFor(0.2f);
    EXPECT_TRUE(parachute->Parachuted);
}

// Setting IsOpen before the first frame is enough to light the lamp; after that SwitchLight acts
// at once, without a frame step. The emission turns black when off, so the lens colour has to be
// kept somewhere else to come back.
TEST_F(Arrival, TheFlashlightSwitchesItsLightsAndItsGlowTogether) {
    GameObject& lamp = Create("Flashlight");
    auto& flashlight = lamp.AddComponent<Quarn::Other::Flashlight>();
    const Color lens = Color::Hex(0xfff4c0);
    flashlight.FlashlightMat = Material::Create(lens);
    auto& beam = Create("Beam", &lamp.transform()).AddComponent<Light>();
    beam.type = LightType::Spot;
    auto& top = Create("Top", &lamp.transform()).AddComponent<Light>();
    flashlight._light = &beam;
    flashlight.TopLight = &top;
    flashlight.IsOpen = true;
    Step();
    EXPECT_TRUE(beam.gameObject().activeSelf());
    EXPECT_TRUE(top.gameObject().activeSelf());
    EXPECT_TRUE(flashlight.FlashlightMat->IsKeywordEnabled(Material::kEmission));
    EXPECT_EQ(flashlight.FlashlightMat->appearance().emission, lens) << "the lens glows in its own colour";
    flashlight.SwitchLight();
    EXPECT_FALSE(beam.gameObject().activeSelf());
    EXPECT_FALSE(top.gameObject().activeSelf());
    EXPECT_FALSE(flashlight.FlashlightMat->IsKeywordEnabled(Material::kEmission));
    EXPECT_FALSE(flashlight.IsOpen);
    EXPECT_EQ(flashlight.FlashlightMat->appearance().emission, Color::Black());
    flashlight.SwitchLight();
    EXPECT_TRUE(beam.gameObject().activeSelf());
    EXPECT_TRUE(top.gameObject().activeSelf());
    EXPECT_TRUE(flashlight.IsOpen);
    EXPECT_EQ(flashlight.FlashlightMat->appearance().emission, lens) << "switched back on, in its own colour again";
}

} // namespace
