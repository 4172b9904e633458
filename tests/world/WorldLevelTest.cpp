/*
 * Plays the default level through simulated touches and stepped frames, from the jump out of the
 * helicopter to airdrops, driving, adverts, nightfall and weather. The fixture builds the level
 * and holds the player's character, which stays inactive until the parachute lands, so the tests
 * that need it on the ground begin with Land. Touches then go in through Tap, time passes through
 * Step and RunFor, and results are read from the scene, the manager singletons and the audio
 * service. GameManager's Player is the vehicle while one is driven and the character otherwise.
 */
#include "engine/ads/AdProvider.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/input/Input.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Airdrop/AirdropManager.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownController.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/Summary.h"
#include "game/Loots/TDWeaponLoot.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/RewardManager.h"
#include "game/Manager/VehicleManager.h"
#include "game/Other/Flashlight.h"
#include "game/Other/Parachute.h"
#include "game/Spawn/SpawnManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/TimeWeatherManager/TimeWeatherManager.h"
#include "game/Triger/TrigerDoor.h"
#include "game/Triger/TrigerEnterVehicle.h"
#include "game/Ui/ADRewardButton.h"
#include "game/Vehicle/AutoRotateTarget.h"
#include "game/Vehicle/DrivableVehicle.h"
#include "game/Vehicle/VehicleDurability.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

#include <algorithm>
#include <set>

using namespace engine;
using Quarn::Manager::GameManager;

namespace {

// The default level as a player meets it.
class WorldLevel : public testing_support::SceneFixture {
protected:
    // Input, adverts and the main-thread queue are static and outlive a scene, so they are reset
    // before the level is built, or one test's touches and adverts would reach the next.
    WorldLevel() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Input::Reset();
        Input::SetScreenSize({1920, 1080});
        ads::Ads::Reset();
        MainThreadQueue::Clear();
        {
            Scene::BuildScope scope(scene());
            Quarn::Level::LevelOptions options;
            options.tutorial = false;
            Quarn::Level::BuildLevelFile(scene(), "level/default.json", options);
        }
        director = scene().FindObjectOfType<Quarn::Spawn::WaveDirector>();
        // Emptied before the first Step, so that no scheduled wave can start in it; tests that
        // want enemies put them down themselves.
        director->schedule.clear();
        // Taken while Player is still the character. Later it may be a vehicle, and this pointer
        // is then the way to the driver.
        character = GameManager::Instance->Player.Get();
        vitals = character->GetComponent<Quarn::Controller::QCharacterController>();
        Step();
    }
    ~WorldLevel() override {
        Input::Reset();
        ads::Ads::Reset();
    }
    void Land() { testing_support::JumpAndLand(scene(), [this] { Step(); }); }
    // By path from a root, shown or not.
    GameObject& Ui(const std::string& path) {
        // "WorldUi/Clock/Hour" looks for a root named WorldUi and then for Clock/Hour below it. A
        // root of the right name without that child does not end the search; the next root is
        // tried. Failing all of them it throws, so callers can use the reference without a null
        // check.
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (Transform* r : scene().Roots()) {
            if (r->gameObject().name() != root) continue;
            if (slash == std::string::npos) return r->gameObject();
            if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
        }
        throw std::runtime_error("no UI object " + path);
    }
    // Presses and releases at the element's position within a single frame, with the same touch id
    // so that both belong to one touch. The Step lets the UI act on it before Tap returns, so a
    // test can check the outcome straight away.
    void Tap(const std::string& path) {
        const Vector2 at = Ui(path).GetComponent<RectTransform>()->position();
        Input::BeginFrame();
        Input::TouchDown(7, at);
        Input::TouchUp(7, at);
        Step();
        // The touch is over: later frames must not see its release again.
        Input::BeginFrame();
    }
    std::string Caption(const std::string& button) {
        return Ui(button + "/Caption").GetComponent<Text>()->text();
    }
    float GroundAt(Vector3 p) const {
        return GameManager::Instance->CurTerrain->GetComponent<Terrain>()->SampleHeight(p);
    }
    // Watches the advert of a reward button to its end; the report lands on the next frame.
    void WatchAdvertFor(const std::string& button) {
        // Runs a tenth of a second past the configured length, which leaves room for the frame on
        // which the report lands: a 5 second advert is run for 5.1 seconds. A failed assertion in
        // here ends this helper, not the test that called it.
        Tap(button);
        ASSERT_TRUE(ads::Ads::Provider()->Showing());
        RunFor(ads::Ads::Config().seconds + 0.1f);
    }
    // Steps until the airdrop crate is put away.
    void AwaitLanding() {
        // Gives a drop that was just asked for time to begin, because an inactive crate counts as
        // landed below.
        RunFor(0.1f);
        // 1200 steps are twenty seconds at sixty steps a second. A crate that is missing does not
        // count as landed: it must exist and be inactive.
        for (int i = 0; i < 1200; ++i) {
            GameObject* crate = nullptr;
            for (Transform* root : scene().Roots())
                if (root->gameObject().name() == "AirdropCrate") crate = &root->gameObject();
            if (crate && !crate->activeSelf()) return;
            Step();
        }
        FAIL() << "the airdrop never landed";
    }
    // Null when no vehicle has that name, which the test of the advert closed early uses as its
    // proof that no mech came.
    Quarn::Vehicle::DrivableVehicle* VehicleNamed(const char* name) {
        for (auto* v : scene().FindObjectsOfType<Quarn::Vehicle::DrivableVehicle>(true))
            if (v->gameObject().name() == name) return v;
        return nullptr;
    }
    // Replaces the height of the given point with the terrain's, so callers need to care about x
    // and z alone. The kind must name an existing template, as the result of Find is dereferenced
    // unchecked. The creature is set on whoever is Player at this moment: the character on foot,
    // or the vehicle being driven.
    Quarn::Ai::QAIBase& Creature(const char* kind, Vector3 at) {
        at.y = GroundAt(at);
        GameObject& go = Instantiate(scene(), *scene().Templates().Find(kind), at, Quaternion::Identity());
        auto& ai = *go.GetComponent<Quarn::Ai::QAIBase>();
        ai.InitAi(at);
        ai.SetTarget(GameManager::Instance->Player.Get(), Quarn::Ai::AIMission::AttackToTarget);
        return ai;
    }

    Quarn::Spawn::WaveDirector* director = nullptr;
    GameObject* character = nullptr;
    Quarn::Controller::QCharacterController* vitals = nullptr;
};

TEST_F(WorldLevel, StartsInTheHelicopterAndTheJumpButtonBringsThePlayerDown) {
    EXPECT_FALSE(character->activeSelf());
    GameObject* helicopter = scene().Find("Helicopter");
    ASSERT_NE(helicopter, nullptr);
    EXPECT_EQ(Quarn::Controller::TopDownCamaraController::instance->Target.Get(), helicopter);
    EXPECT_TRUE(Ui("WorldUi/JumpButton").activeInHierarchy());
    // A count instead of a flag, so that a landing event raised twice would fail the test.
    int landings = 0;
    auto* parachute = scene().FindObjectOfType<Quarn::Other::Parachute>(true);
    parachute->LandingEvent.AddListener([&] { ++landings; });

    Tap("WorldUi/JumpButton");
    EXPECT_FALSE(Ui("WorldUi/JumpButton").activeSelf());
    EXPECT_EQ(Quarn::Controller::TopDownCamaraController::instance->Target.Get(), &parachute->gameObject());
    // Bounded to twenty seconds, so that a parachute that does not come down fails the assertion
    // below instead of hanging the run.
    for (int i = 0; i < 1200 && !parachute->Landed(); ++i) Step();
    ASSERT_TRUE(parachute->Landed());
    EXPECT_TRUE(character->activeSelf());
    const Vector3 at = character->transform().position();
    EXPECT_NEAR(at.y, GroundAt(at), 0.05f);
    EXPECT_EQ(Quarn::Controller::TopDownCamaraController::instance->Target.Get(), character);
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(scene().Service<AudioManager>().IsPlaying("BackgroundMusic"));
    // The parachute may lie about for a while after the landing; it has to be gone 5.1 seconds
    // later.
    RunFor(5.1f);
    EXPECT_FALSE(parachute->gameObject().activeSelf());
}

TEST_F(WorldLevel, AnAdvertForACarDropsItWhichIsDrivenThroughAWaveAndLeft) {
    Land();
    EXPECT_EQ(Caption("WorldUi/VehicleButton"), "免费获得");
    WatchAdvertFor("WorldUi/VehicleButton");
    EXPECT_EQ(Caption("WorldUi/VehicleButton"), "等待冷却");
    auto* rewards = Quarn::Manager::RewardManager::Instance;
    // Shown and rewarded are counted apart: an advert watched to its end raises both, while one
    // closed early must leave the second at 0.
    EXPECT_EQ(rewards->advertsShown, 1);
    EXPECT_EQ(rewards->advertsRewarded, 1);
    AwaitLanding();
    Quarn::Vehicle::DrivableVehicle* car = VehicleNamed("Car");
    ASSERT_NE(car, nullptr);
    const Vector3 spot = character->transform().position();
    EXPECT_LT(Vector3::Distance(car->transform().position(), spot), 2.0f) << "on the player's spot";
    EXPECT_NE(car->GetComponent<Quarn::Triger::TrigerDoor>(), nullptr) << "its door is the enter trigger";
    // A few frames for the enter trigger to notice the player, who has not moved since the car
    // came down.
    Step(3);
    ASSERT_TRUE(Ui("WorldUi/VehiclePanel").activeSelf()) << "standing by the car shows the enter button";

    Tap("WorldUi/VehiclePanel/EnterButton");
    EXPECT_EQ(GameManager::Instance->Player.Get(), &car->gameObject());
    EXPECT_FALSE(character->activeSelf());
    EXPECT_EQ(Quarn::Controller::TopDownCamaraController::instance->Target.Get(), &car->gameObject());

    // A wave comes for the car, and it fights from it.
    std::vector<Quarn::Ai::QAIBase*> raptors;
    // The offsets from the car are (8, 0, 0) for the first and (9, 0, 3) for the second, so the
    // two do not start on one spot.
    for (int i = 0; i < 2; ++i)
        raptors.push_back(&Creature("Raptor", car->transform().position() + Vector3{8.0f + i, 0, 3.0f * i}));
    // Ten seconds at sixty steps a second for the car's gun to find its targets. A lost bit of
    // health on each raptor is enough; neither has to die.
    Step(10 * 60);
    for (const Quarn::Ai::QAIBase* raptor : raptors)
        EXPECT_LT(raptor->CurHealth, raptor->MaxHealth) << "the car's gun hit it";
    // Either of the two vehicle sounds will do, so their counts are added.
    EXPECT_GT(scene().Service<AudioManager>().PlayingCount("VehicleIdle") +
                  scene().Service<AudioManager>().PlayingCount("VehicleRoad"),
              0);

    Tap("WorldUi/VehiclePanel/ExitButton");
    EXPECT_EQ(GameManager::Instance->Player.Get(), character);
    EXPECT_TRUE(character->activeSelf());
    // Time for the driver to settle on the terrain before the height is measured.
    RunFor(5);
    const Vector3 at = character->transform().position();
    EXPECT_NEAR(at.y, GroundAt(at), 0.3f) << "the driver stands on the ground";
    EXPECT_GT(GameManager::Instance->Player.Get()->transform().position().y, -1.0f);
    nlohmann::ordered_json summary = Quarn::Level::Summarize(scene(), 1);
    // The fight alone lasted 600 steps, about ten seconds at the wheel, so a bound of five leaves
    // ample slack.
    EXPECT_GT(summary["secondsDriven"].get<double>(), 5.0);
    EXPECT_EQ(summary["airdrops"]["Vehicle"], 1);
    EXPECT_EQ(summary["adverts"]["rewarded"], 1);
    EXPECT_TRUE(summary.contains("timeOfDay"));
    EXPECT_TRUE(summary.contains("weathersSeen"));
}

TEST_F(WorldLevel, AVehicleDestroyedWhileDrivenPutsTheDriverOnTheGround) {
    Land();
    // Called on the manager directly, which leaves out the button and its advert; the drop itself
    // is what matters here.
    Quarn::Airdrop::AirdropManager::Instance->AirdropFall(Quarn::Airdrop::AirdropType::Mecha);
    AwaitLanding();
    Quarn::Vehicle::DrivableVehicle* mech = VehicleNamed("Mech");
    ASSERT_NE(mech, nullptr);
    Step(3);
    Tap("WorldUi/VehiclePanel/EnterButton");
    ASSERT_EQ(GameManager::Instance->Player.Get(), &mech->gameObject());
    // Over a hill, where the exit point lies off the level of the mech's feet.
    mech->transform().SetPosition({40, GroundAt({40, 0, 24}), 24});
    Step(2);
    auto* armour = mech->GetComponent<Quarn::Vehicle::VehicleDurability>();
    // One point more than full armour, so a single blow wrecks even an undamaged mech.
    armour->BeAttack(armour->MaxHealth + 1);
    // No Step comes between the blow and these checks: hiding the mech, giving Player back to the
    // character and closing the panel all have to happen within BeAttack.
    EXPECT_FALSE(mech->gameObject().activeSelf());
    EXPECT_EQ(GameManager::Instance->Player.Get(), character);
    EXPECT_FALSE(Ui("WorldUi/VehiclePanel").activeSelf());
    RunFor(5);
    const Vector3 at = character->transform().position();
    EXPECT_NEAR(at.y, GroundAt(at), 0.3f);
    EXPECT_FALSE(vitals->isDead);
}

TEST_F(WorldLevel, AWaveClosesInOnADrivenCarWrecksItAndTheDriverStandsBesideIt) {
    Land();
    Quarn::Airdrop::AirdropManager::Instance->AirdropFall(Quarn::Airdrop::AirdropType::Vehicle);
    AwaitLanding();
    Quarn::Vehicle::DrivableVehicle* car = VehicleNamed("Car");
    ASSERT_NE(car, nullptr);
    Step(3);
    // Half the wave is already after the player when they get in; the rest comes for the car.
    std::vector<Quarn::Ai::QAIBase*> wave;
    // Three raptors nine units to the side, at z offsets of -3, 0 and 3.
    for (int i = 0; i < 3; ++i)
        wave.push_back(&Creature("Raptor", car->transform().position() + Vector3{9.0f, 0, 3.0f * i - 3}));
    // Long enough for the raptors to take the character as their current target, so that getting
    // in has to turn them away from a target they already hold.
    Step(20);
    ASSERT_EQ(wave[0]->CurTarget.Get(), character);
    Tap("WorldUi/VehiclePanel/EnterButton");
    ASSERT_EQ(GameManager::Instance->Player.Get(), &car->gameObject());
    // Both targets must have moved to the car by the end of Tap's one frame, or a raptor would go
    // on chasing a character that is inactive by now.
    for (const Quarn::Ai::QAIBase* raptor : wave) {
        EXPECT_EQ(raptor->CurTarget.Get(), &car->gameObject());
        EXPECT_EQ(raptor->FinalTarget.Get(), &car->gameObject());
    }
    // The spawner draws the rest of the wave about the car, even far from where the driver got in.
    Vector3 away = character->transform().position() + Vector3{-35, 0, 0};
    away.y = GroundAt(away);
    car->transform().SetPosition(away);
    Step(2);
    auto* spawner = scene().FindObjectOfType<Quarn::Spawn::SpawnManager>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_GT(Vector3::Distance(car->transform().position(), character->transform().position()), 30.0f);
    // The radius goes up to 6 and the check below allows 9, which leaves room for what the
    // creatures walk before they are measured.
    spawner->SpawnRadius = {3, 6};
    // New arrivals are appended, so indices 0 to 2 stay the raptors placed by hand and the loop
    // below can start at 3. The listener holds wave by reference and must not be called once this
    // test has returned.
    spawner->SpawnedEvent.AddListener([&](GameObject& go, const std::string&) {
        if (auto* ai = go.GetComponent<Quarn::Ai::QAIBase>()) wave.push_back(ai);
    });
    spawner->Spawn(0);
    // Four means the three placed by hand and at least one from the spawner; the wait is limited
    // to ten seconds.
    for (int i = 0; i < 600 && wave.size() < 4; ++i) Step();
    ASSERT_GE(wave.size(), 4u) << "the spawner put nobody down";
    for (size_t i = 3; i < wave.size(); ++i) {
        EXPECT_EQ(wave[i]->FinalTarget.Get(), &car->gameObject());
        EXPECT_LT(Vector3::Distance(wave[i]->transform().position(), car->transform().position()), 9.0f);
    }
    // Unarmed, so that the wave lives to wreck it.
    car->GetComponent<Quarn::Controller::TDCharacterShooter>()->CurGun = nullptr;
    auto* armour = car->GetComponent<Quarn::Vehicle::VehicleDurability>();
    // Lowered to shorten the siege.
    armour->CurHealth = 200;
    // Noted before the siege, so that damage passed on to the driver inside would show as a
    // difference afterwards.
    const float driverHealth = vitals->CurHealth;
    Vector3 wreck;
    // At most 3600 steps, a minute. The position is stored before each step, so after the loop it
    // is where the car stood going into the frame that wrecked it.
    for (int i = 0; i < 60 * 60 && car->gameObject().activeSelf(); ++i) {
        wreck = car->transform().position();
        Step();
    }
    ASSERT_FALSE(car->gameObject().activeSelf()) << "the wave never wrecked the car; armour left " << armour->CurHealth;
    EXPECT_TRUE(armour->isDead);
    EXPECT_EQ(GameManager::Instance->Player.Get(), character);
    EXPECT_TRUE(character->activeSelf());
    EXPECT_FALSE(vitals->isDead);
    EXPECT_FLOAT_EQ(vitals->CurHealth, driverHealth) << "nothing struck the driver inside";
    const Vector3 at = character->transform().position();
    EXPECT_LT(Vector3::Distance(at, wreck), 3.5f) << "put out where the car stood";
    EXPECT_NEAR(at.y, GroundAt(at), 0.3f);
    // The current target may be anything but the wreck, while the final one has to be the driver,
    // as a raptor can be between targets at this moment.
    for (const Quarn::Ai::QAIBase* raptor : wave) {
        EXPECT_NE(raptor->CurTarget.Get(), &car->gameObject());
        EXPECT_EQ(raptor->FinalTarget.Get(), character) << "the wave turns on the driver";
    }
}

TEST_F(WorldLevel, TheMechsTurretTurnsToItsShootersTarget) {
    Land();
    Quarn::Airdrop::AirdropManager::Instance->AirdropFall(Quarn::Airdrop::AirdropType::Mecha);
    AwaitLanding();
    Quarn::Vehicle::DrivableVehicle* mech = VehicleNamed("Mech");
    ASSERT_NE(mech, nullptr);
    EXPECT_NE(mech->GetComponent<Quarn::Triger::TrigerEnterVehicle>(), nullptr) << "its hatch is a plain enter trigger";
    EXPECT_EQ(mech->GetComponent<Quarn::Triger::TrigerDoor>(), nullptr);
    Step(3);
    ASSERT_TRUE(Ui("WorldUi/VehiclePanel").activeSelf()) << "standing by the mech shows the enter button";
    ASSERT_EQ(Quarn::Manager::VehicleManager::Instance->CurTrigerDrivableVehicle.Get(), mech);
    Tap("WorldUi/VehiclePanel/EnterButton");
    ASSERT_EQ(GameManager::Instance->Player.Get(), &mech->gameObject());
    auto* shooter = mech->GetComponent<Quarn::Controller::TDCharacterShooter>();
    auto* turret = mech->gameObject().GetComponentInChildren<Quarn::Vehicle::AutoRotateTarget>();
    ASSERT_TRUE(shooter && turret);
    Quarn::Ai::QAIBase& raptor = Creature("Raptor", mech->transform().position() + Vector3{-9, 0, 0});
    // With its AI off the raptor stays put, so the direction to it does not change while the
    // turret is measured.
    raptor.ActiveAI = false;
    // Up to two seconds for the shooter to pick its target by itself; the test does not hand it
    // one.
    for (int i = 0; i < 120 && !shooter->CurTarget; ++i) Step();
    ASSERT_EQ(shooter->CurTarget.Get(), &raptor);
    // One more frame lets the turret act on a target that was found only in the last one.
    Step();
    Vector3 toward = raptor.transform().position() - turret->transform().position();
    // Height is dropped because only the heading is compared. A dot product above 0.99 allows
    // about 8 degrees of error, and the check after it wants the turret level, without pitch.
    toward.y = 0;
    EXPECT_GT(Vector3::Dot(turret->transform().forward(), toward.Normalized()), 0.99f);
    EXPECT_NEAR(turret->transform().eulerAngles().x, 0, 0.01f);

    // With its target gone the turret keeps its last heading.
    const Vector3 heading = turret->transform().forward();
    raptor.gameObject().SetActive(false);
    for (int i = 0; i < 120 && shooter->CurTarget; ++i) Step();
    ASSERT_EQ(shooter->CurTarget.Get(), nullptr);
    // Half a second in which a turret swinging back to a rest position would give itself away;
    // 0.9999 allows less than one degree of drift.
    Step(30);
    EXPECT_GT(Vector3::Dot(turret->transform().forward(), heading), 0.9999f);
}

TEST_F(WorldLevel, ARevivalAdvertBringsTheDeadPlayerBack) {
    Land();
    // Twice the full health, so that one blow is enough to kill.
    vitals->BeAttack(vitals->MaxHealth * 2);
    ASSERT_TRUE(vitals->isDead);
    // The revival button need not come up on the frame of the death, so it is given two seconds.
    RunFor(2);
    EXPECT_TRUE(Ui("ReviveUi").activeSelf()) << "the revival button comes up over the death screen";
    WatchAdvertFor("ReviveUi/ReviveButton");
    EXPECT_FALSE(vitals->isDead);
    EXPECT_FLOAT_EQ(vitals->CurHealth, vitals->MaxHealth);
    EXPECT_EQ(Caption("ReviveUi/ReviveButton"), "等待冷却");
    EXPECT_FALSE(Ui("ReviveUi").activeSelf());
}

TEST_F(WorldLevel, AnAdvertClosedEarlyGrantsNothing) {
    Land();
    // In the window the close button comes up; a headless game can still close it through the provider.
    Tap("WorldUi/MechButton");
    RunFor(2);
    ads::Ads::Provider()->Close();
    // Three more seconds in which a reward granted by mistake would turn up; checked at once, the
    // missing mech would prove little.
    RunFor(3);
    EXPECT_EQ(VehicleNamed("Mech"), nullptr);
    EXPECT_EQ(Quarn::Manager::RewardManager::Instance->advertsRewarded, 0);
    // The claim was not used up, so the button can still be used for another try.
    EXPECT_EQ(Ui("WorldUi/MechButton").GetComponent<Quarn::Ui::ADRewardButton>()->CanRewardAmount, 1);
}

TEST_F(WorldLevel, NightFallsDarkWithItsSoundAndTheFlashlightLightsTheWay) {
    Land();
    auto* clock = Quarn::TimeWeatherManager::TimeWeatherManager::_Instance;
    ASSERT_NE(clock, nullptr);
    const Light* sun = scene().Find("Sun")->GetComponent<Light>();
    // The second number is the hour, as the check of the clock's text shows. SetTime applies the
    // new time.
    clock->CurTime1 = {1, 12, 0, 0};
    clock->SetTime();
    Step(5);
    // Noon's values serve as the baseline, and the night is checked as a fraction of them, so
    // retuned colours and intensities in the content need no new numbers here.
    const float daySun = sun->intensity, dayAmbient = RenderSettings::ambientIntensity();
    const Color daySky = RenderSettings::skyColor(), dayFog = RenderSettings::fogColor();
    EXPECT_EQ(Ui("WorldUi/Clock/Hour").GetComponent<Text>()->text(), "12");
    // Night is reached by letting the clock run from 18:40 to 20:00 instead of setting it, so the
    // change itself is played. Ninety seconds cover over three game hours, so these 80 game
    // minutes take less than 40 seconds; 3000 steps allow 50.
    clock->CurTime1 = {1, 18, 40, 0};
    clock->SetTime();
    for (int i = 0; i < 3000 && clock->CurTime2.y < 20; ++i) Step();
    EXPECT_EQ(clock->_timeSlot, Quarn::TimeWeatherManager::TimeSlot::night);
    EXPECT_LT(sun->intensity, daySun * 0.2f);
    EXPECT_LT(RenderSettings::ambientIntensity(), dayAmbient * 0.5f);
    // Weighs the channels by how bright they look to the eye. The weights add up to 1, so white
    // gives 1 and black 0, and two colours can be compared by one number.
    auto luma = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_LT(luma(RenderSettings::skyColor()), luma(daySky) * 0.2f) << "the sky darkens";
    EXPECT_LT(luma(RenderSettings::fogColor()), luma(dayFog) * 0.2f) << "and the haze with it";
    EXPECT_EQ(Ui("WorldUi/Clock/Hour").GetComponent<Text>()->text(), "20");
    Step(5);
    EXPECT_TRUE(scene().Service<AudioManager>().IsPlaying("AmbienceNight"));

    auto* flashlight = character->GetComponentInChildren<Quarn::Other::Flashlight>(true);
    ASSERT_NE(flashlight, nullptr);
    // Nightfall alone must not switch the light on; that is left to the button.
    EXPECT_FALSE(flashlight->_light->gameObject().activeSelf());
    Tap("WorldUi/FlashlightButton");
    EXPECT_TRUE(flashlight->IsOpen);
    // Stricter than the check before the tap: the objects above the light have to be active as
    // well.
    EXPECT_TRUE(flashlight->_light->gameObject().activeInHierarchy());
    EXPECT_EQ(flashlight->_light->type, LightType::Spot);
}

TEST_F(WorldLevel, WeathersComeFollowTheCameraAndGoAgain) {
    Land();
    auto* clock = Quarn::TimeWeatherManager::TimeWeatherManager::_Instance;
    std::set<std::string> seen;
    // Counts the position checks made below. Without it the test would pass even if no effect had
    // ever been shown.
    int checked = 0;
    bool foggy = false;
    for (int i = 0; i < 60 * 90; ++i) {
        Step();
        const Quarn::TimeWeatherManager::Weather* w = clock->CurrentWeather();
        // Taken by reference because the running weather is recognised by its address below; a
        // copied entry would never match.
        for (const auto& entry : clock->weathers) {
            const ParticleSystem* effect = entry.WeatherVFXInstance.Get();
            if (!effect) continue;
            const bool running = w == &entry;
            if (!running) {
                EXPECT_FALSE(effect->gameObject().activeSelf()) << entry.WeatherName << " shows while off";
            }
            if (running && Time::FrameCount() % 5 == 0 && effect->gameObject().activeSelf()) {
                // The effect must keep its set offset from the object the clock follows, within
                // half a unit.
                const Vector3 expected = clock->Play->transform().position() + entry.PositionOffest;
                EXPECT_LT(Vector3::Distance(effect->transform().position(), expected), 0.5f);
                ++checked;
            }
        }
        if (w && w->WeatherVFXInstance) seen.insert(w->WeatherName);
        if (w && w->OpenFog) {
            // The camera looks down from some way off: the fog must close in past the player, not over it.
            const float toPlayer = Vector3::Distance(Camera::Main()->transform().position(),
                                                     clock->Play->transform().position());
            const float start = RenderSettings::fogStart(), end = RenderSettings::fogEnd();
            // The share of fog between the camera and the player, from 0 at the start distance to
            // 1 at the end, times the density. With start 20, end 80 and the player at 26 it is 6
            // / 60 = 0.1 at full density, which passes; at 32 it would be 0.2 and fail. A player
            // nearer than the start gets 0.
            const float atPlayer = std::clamp((toPlayer - start) / (end - start), 0.0f, 1.0f) *
                                   RenderSettings::fogDensity();
            EXPECT_LT(atPlayer, 0.15f) << w->WeatherName << " buries the player";
            // The opposite bound: fog that ends 60 or more beyond the player would pass the check
            // above by doing nothing visible.
            EXPECT_LT(end, toPlayer + 60) << w->WeatherName << " thickens nothing in view";
            foggy = true;
        }
    }
    EXPECT_TRUE(foggy) << "a fog weather runs in ninety seconds";
    EXPECT_GE(seen.size(), 2u) << "ninety seconds are over three game hours";
    EXPECT_GT(checked, 0);
}

// The clock lies over none of the HUD's resource entries, the heartbeat display or any button, at a phone's
// and a desktop window's size (it once covered the population entry in a 16:9 window).
TEST_F(WorldLevel, TheClockCoversNoResourceEntryNoDisplayAndNoButton) {
    // Corners 0 and 2 are opposite ones and serve as the lowest and highest x and y. The
    // comparison is strict, so rectangles that merely touch do not overlap: a clock ending at x =
    // 300 is clear of a button starting at 300.
    const auto overlap = [](const std::array<Vector3, 4>& a, const std::array<Vector3, 4>& b) {
        return a[0].x < b[2].x && b[0].x < a[2].x && a[0].y < b[2].y && b[0].y < a[2].y;
    };
    for (Vector2 size : {Vector2(1920, 1080), Vector2(1280, 720), Vector2(2400, 1080), Vector2(1440, 1080)}) {
        Input::SetScreenSize(size);
        // The layout follows the new screen size over the next frames, so the corners are read
        // after them.
        Step(2);
        const auto clock = Ui("WorldUi/Clock").GetComponent<RectTransform>()->GetWorldCorners();
        // Gathered anew for each size, as the buttons on show can differ. These two are required
        // to exist, since a missing one would be dereferenced below.
        std::vector<const GameObject*> others = {scene().Find("HUD/ResourceStrip"), scene().Find("Shell/HeartRate")};
        ASSERT_NE(others[0], nullptr);
        ASSERT_NE(others[1], nullptr);
        for (Button* b : scene().FindObjectsOfType<Button>()) {
            // A hidden button still has a rectangle, but the clock cannot cover what is not on
            // screen.
            if (b->gameObject().activeInHierarchy()) others.push_back(&b->gameObject());
        }
        for (const GameObject* other : others) {
            EXPECT_FALSE(overlap(clock, other->GetComponent<RectTransform>()->GetWorldCorners()))
                << "the clock covers " << other->name() << " at " << size.x << "x" << size.y;
        }
    }
    Input::SetScreenSize({1920, 1080});
}

// A reward dropped on the player's spot cannot be used while it hangs under the falling crate, and can
// be on the frame it stands on the spot.
struct CarriedReward {
    Quarn::Airdrop::AirdropType kind;
    // Both the name of the dropped object among the scene's roots and the suffix of the test's
    // name, so it has to be made of letters and digits.
    const char* name;
};
// GoogleTest finds this by its name and signature and uses it to print the parameter in messages;
// without it the struct would come out as raw bytes.
void PrintTo(const CarriedReward& r, std::ostream* os) { *os << r.name; }

class WorldLevelDrop : public WorldLevel, public testing::WithParamInterface<CarriedReward> {
protected:
    GameObject* Crate() {
        for (Transform* root : scene().Roots())
            if (root->gameObject().name() == "AirdropCrate") return &root->gameObject();
        return nullptr;
    }
    // Looks among the roots alone, and the test calls it while the drop is still in the air, so
    // the reward has to be a root itself and not a child of the crate.
    GameObject* RewardNamed(const char* name) {
        for (Transform* root : scene().Roots())
            if (root->gameObject().name() == name) return &root->gameObject();
        return nullptr;
    }
    // Whether the reward offers itself to the player: the vehicle panel for this vehicle, or the
    // weapon crate's gun.
    bool Offered(GameObject& reward) {
        // The open panel is not enough by itself, since it could belong to another vehicle
        // standing near.
        if (auto* vehicle = reward.GetComponent<Quarn::Vehicle::DrivableVehicle>())
            return Ui("WorldUi/VehiclePanel").activeSelf() &&
                   Quarn::Manager::VehicleManager::Instance->CurTrigerDrivableVehicle.Get() == vehicle;
        // For a reward that is no vehicle: the gun must be active and must have this character as
        // the one it is active for.
        auto* loot = reward.GetComponent<Quarn::Loots::TDWeaponLoot>();
        return loot && loot->IsActive && loot->CurActive.Get() == character;
    }
};

TEST_P(WorldLevelDrop, TheRewardIsOfferedOnlyOnceItHasLanded) {
    Land();
    const Vector3 spot = character->transform().position();
    Quarn::Airdrop::AirdropManager::Instance->AirdropFall(GetParam().kind);
    // Both are fetched before the first step, so AirdropFall has to create the crate and its
    // reward within the call.
    GameObject* crate = Crate();
    GameObject* reward = RewardNamed(GetParam().name);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(reward, nullptr);
    int fallFrames = 0, nearFrames = 0;
    for (; crate->activeSelf() && fallFrames < 1200; ++fallFrames) {
        Step();
        // The frame that puts the crate away is the landing frame, on which the offer is allowed,
        // so it leaves the loop before the checks for the air.
        if (!crate->activeSelf()) break;
        // Counts the frames on which the carried reward was within 3 of the player. At least one
        // is required afterwards, or the refusals above would only show that the reward was out of
        // reach.
        if (Vector3::Distance(reward->transform().position(), spot) < 3) ++nearFrames;
        ASSERT_FALSE(Offered(*reward)) << "offered in the air, frame " << fallFrames << " of the fall, "
                                       << reward->transform().position().y - spot.y << " above the player";
        // Needed beside Offered, which does not look at the panel for a weapon crate and ignores a
        // panel opened for some other vehicle.
        ASSERT_FALSE(Ui("WorldUi/VehiclePanel").activeSelf()) << "frame " << fallFrames;
    }
    ASSERT_FALSE(crate->activeSelf()) << "the airdrop never landed";
    EXPECT_GT(nearFrames, 0) << "the fall came down through the player";
    EXPECT_LT(Vector3::Distance(reward->transform().position(), spot), 0.01f);
    Step(3);
    ASSERT_TRUE(Offered(*reward)) << "standing on the spot, the landed reward is offered";

    // The weapon crate has nothing to enter, so its run ends with the offer.
    if (auto* vehicle = reward->GetComponent<Quarn::Vehicle::DrivableVehicle>()) {
        Tap("WorldUi/VehiclePanel/EnterButton");
        EXPECT_EQ(GameManager::Instance->Player.Get(), &vehicle->gameObject());
        EXPECT_FALSE(character->activeSelf());
    }
}

// The last argument turns the parameter into the suffix, so the car's run is listed as
// Kinds/WorldLevelDrop.TheRewardIsOfferedOnlyOnceItHasLanded/Car. A further kind needs an entry
// here and a way for Offered to recognise it.
INSTANTIATE_TEST_SUITE_P(Kinds, WorldLevelDrop,
                         testing::Values(CarriedReward{Quarn::Airdrop::AirdropType::Vehicle, "Car"},
                                         CarriedReward{Quarn::Airdrop::AirdropType::Mecha, "Mech"},
                                         CarriedReward{Quarn::Airdrop::AirdropType::Weaponbox, "WeaponCrate"}),
                         [](const testing::TestParamInfo<CarriedReward>& info) { return std::string(info.param.name); });

} // namespace
