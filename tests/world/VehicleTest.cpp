/*
 * Tests how the player gets into a vehicle, drives it and gets out again. A trigger sphere around
 * the vehicle notices the player's tag, names the vehicle to VehicleManager and shows the panel;
 * the panel's Enter and Exit then move control, camera, layer, gun and the player role between the
 * two objects. Triggers and sounds are worked out during frames, so the tests step after moving
 * somebody, while entering, leaving and destruction take effect at once. GameManager's Player is
 * the shared record of who is being played.
 */
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Layers.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownController.h"
#include "game/Item/GunDB.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/VehicleManager.h"
#include "game/TopDownInput/TopDownInput.h"
#include "game/Triger/TrigerDoor.h"
#include "game/Triger/TrigerEnterVehicle.h"
#include "game/Ui/EnterUi.h"
#include "game/Vehicle/DrivableVehicle.h"
#include "game/Vehicle/VehicleDurability.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using Quarn::Controller::TDCharacterShooter;
using Quarn::Controller::TopDownController;
using Quarn::Vehicle::DrivableVehicle;

namespace {

class Vehicles : public testing_support::SceneFixture {
protected:
    Vehicles() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        auto bank = std::make_shared<SoundBank>();
        bank->LoadContentFolder("sound");
        scene().Service<AudioManager>().SetBank(bank);
        // The sound tests count plays through this backend, so the scene has to run on a
        // NullAudioBackend; with another one the cast gives null.
        audio = dynamic_cast<NullAudioBackend*>(&scene().Service<AudioManager>().backend());
        Layers::SetName(8, "Player");
        Layers::SetName(13, "Obstacle");

        input = &Create("Input").AddComponent<Quarn::TopDownInput::TopDownInput>();
        game = &Create("GameManager").AddComponent<Quarn::Manager::GameManager>();
        camera = &Create("Camera").AddComponent<Quarn::Controller::TopDownCamaraController>();
        player = &Character("Player", {0, 0, 0});
        player->SetTag("Player");
        player->SetLayer(8);
        player->GetComponent<TopDownController>()->ActiveController = true;
        player->GetComponent<TDCharacterShooter>()->CurGun = &pistol;
        game->Player = player;
        camera->Target = player;

        car = &Character("Car", {10, 0, 0});
        // The car is an obstacle while it stands empty and takes the player's layer 8 while
        // driven, so leaving has to bring this 13 back.
        car->SetLayer(13);
        vehicle = &car->AddComponent<DrivableVehicle>();
        vehicle->UsePlayerWeapon = true;
        // A child of the car, so it moves along with it. At (8, 0, 0) it lies inside the trigger
        // sphere of radius 3, which means that a driver who gets out is standing in the trigger
        // again.
        GameObject& exit = Create("ExitPointer", &car->transform());
        exit.transform().SetLocalPosition({-2, 0, 0});
        vehicle->ExitPointer = &exit.transform();
        vehicle->IdleSound = "VehicleIdle";
        vehicle->RoadSound = "VehicleRoad";
        vehicle->DrivingSound = "VehicleDrive";
        auto& dust = Create("Dust", &car->transform()).AddComponent<ParticleSystem>();
        vehicle->DrivableRoadEffect = &dust;
        // Added as a plain sphere; the door component turns it into a trigger and gives it its own
        // radius.
        car->AddComponent<SphereCollider>();
        car->AddComponent<Quarn::Triger::TrigerDoor>().TrigerRadius = 3;
        armour = &car->AddComponent<Quarn::Vehicle::VehicleDurability>();
        armour->MaxHealth = armour->CurHealth = 100;

        vehicles = &Create("VehicleManager").AddComponent<Quarn::Manager::VehicleManager>();
        GameObject& panelObject = Create("VehiclePanel");
        panel = &panelObject.AddComponent<Quarn::Ui::EnterUi>();
        panel->enterUi = &Create("Enter", &panelObject.transform());
        panel->ExitUi = &Create("Exit", &panelObject.transform());
        // The panel starts hidden and with only its enter half active, the state it has to be in
        // before a vehicle is entered.
        panel->ExitUi->SetActive(false);
        panelObject.SetActive(false);
        vehicles->enterPanel = panel;
        pistol.ItemName = "pistol";
        rifle.ItemName = "rifle";
        Step(2);
    }
    // The player, the vehicles and the strangers share this kit, so control can change hands
    // through ActiveController alone. Walking and running have the same speed, so a distance does
    // not depend on which is in use.
    GameObject& Character(const char* name, Vector3 at) {
        GameObject& go = Create(name);
        go.transform().SetPosition(at);
        auto& capsule = go.AddComponent<CharacterController>();
        auto& controller = go.AddComponent<TopDownController>();
        controller.characterController = &capsule;
        controller.WalkSpeed = controller.RunSpeed = 5;
        controller.RotateSpeed = 360;
        go.AddComponent<TDCharacterShooter>();
        return go;
    }
    TopDownController& Controller(GameObject& go) { return *go.GetComponent<TopDownController>(); }
    // Counts the plays recorded since the last Clear, whether or not they still sound. Use
    // IsPlaying to ask about the present.
    size_t Plays(const char* group) const { return audio->PlaysOf(group).size(); }
    // At (8, 0, 0) the player is 2 away from the car and inside its sphere. Enter works on the
    // vehicle whose trigger was noticed, so the frames have to come first. A failed ASSERT leaves
    // only this helper, and the calling test runs on.
    void WalkInAndEnter() {
        player->transform().SetPosition({8, 0, 0});
        Step(3);
        ASSERT_EQ(vehicles->CurTrigerDrivableVehicle.Get(), vehicle);
        panel->Enter();
    }

    // Held by the fixture because the shooters store only their addresses.
    Quarn::Item::GunDB pistol, rifle;
    NullAudioBackend* audio = nullptr;
    Quarn::TopDownInput::TopDownInput* input = nullptr;
    Quarn::Manager::GameManager* game = nullptr;
    Quarn::Controller::TopDownCamaraController* camera = nullptr;
    GameObject* player = nullptr;
    GameObject* car = nullptr;
    DrivableVehicle* vehicle = nullptr;
    Quarn::Vehicle::VehicleDurability* armour = nullptr;
    Quarn::Manager::VehicleManager* vehicles = nullptr;
    Quarn::Ui::EnterUi* panel = nullptr;
};

// The stranger stops 1 away from the car and the player 2, both well inside the radius of 3, so
// only the tag can make the difference. The log count shows that the entry is written once, not on
// each frame spent inside.
TEST_F(Vehicles, WalkingIntoTheTriggerShowsThePanelAndWalkingOutHidesIt) {
    const auto* sphere = car->GetComponent<SphereCollider>();
    EXPECT_TRUE(sphere->isTrigger());
    EXPECT_FLOAT_EQ(sphere->radius(), 3) << "the door's trigger sets its sphere";
    GameObject& stranger = Character("Stranger", {-20, 0, 0});
    Step();
    stranger.transform().SetPosition({9, 0, 0});
    Step(3);
    EXPECT_FALSE(panel->gameObject().activeSelf()) << "only the player's tag opens the door";
    EXPECT_EQ(log.Count("进入触发器"), 0u);
    player->transform().SetPosition({8, 0, 0});
    Step(3);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(vehicles->CurTrigerDrivableVehicle.Get(), vehicle);
    EXPECT_EQ(log.Count("进入触发器"), 1u);
    player->transform().SetPosition({-10, 0, 0});
    Step(3);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(vehicles->CurTrigerDrivableVehicle.Get(), nullptr);
}

// The mech stands 40 away from the car, so its trigger alone can react. The stranger at 1 and the
// player at 2 are both inside its radius of 2.5.
TEST_F(Vehicles, APlainEnterTriggerWorksLikeTheDoorWithoutItsLogLine) {
    GameObject& mechObject = Character("Mech", {-30, 0, 0});
    auto& mech = mechObject.AddComponent<DrivableVehicle>();
    mechObject.AddComponent<SphereCollider>();
    mechObject.AddComponent<Quarn::Triger::TrigerEnterVehicle>().TrigerRadius = 2.5f;
    Step();
    EXPECT_FLOAT_EQ(mechObject.GetComponent<SphereCollider>()->radius(), 2.5f);
    GameObject& stranger = Character("Stranger", {-20, 0, 0});
    Step();
    stranger.transform().SetPosition({-29, 0, 0});
    Step(3);
    EXPECT_FALSE(panel->gameObject().activeSelf()) << "only the player's tag counts";
    player->transform().SetPosition({-28, 0, 0});
    Step(3);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(vehicles->CurTrigerDrivableVehicle.Get(), &mech);
    EXPECT_EQ(log.Count("进入触发器"), 0u) << "only the door writes its entry";
    panel->Enter();
    Step(3);
    EXPECT_EQ(game->Player.Get(), &mechObject);
    EXPECT_EQ(vehicles->CurTrigerDrivableVehicle.Get(), &mech) << "the hidden driver left the sphere, still driving";
    panel->Exit();
    EXPECT_EQ(game->Player.Get(), player);
    Step(); // the driver stands at the exit point, in the sphere again, before walking off
    EXPECT_TRUE(panel->gameObject().activeSelf());
    // Walking out has to clear the vehicle now, although the same exit was ignored while the
    // driver sat hidden inside.
    player->transform().SetPosition({-10, 0, 0});
    Step(3);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(vehicles->CurTrigerDrivableVehicle.Get(), nullptr);
}

TEST_F(Vehicles, EnteringHandsControlAndThePlayerRoleToTheVehicleAndLeavingGivesThemBack) {
    WalkInAndEnter();
    EXPECT_FALSE(player->activeSelf());
    EXPECT_EQ(game->Player.Get(), car);
    EXPECT_EQ(camera->Target.Get(), car);
    EXPECT_TRUE(Controller(*car).ActiveController);
    EXPECT_FALSE(Controller(*player).ActiveController);
    EXPECT_EQ(car->layer(), 8) << "creatures look for the player's layer";
    EXPECT_EQ(car->GetComponent<TDCharacterShooter>()->CurGun, &pistol) << "the driver's gun";
    EXPECT_TRUE(panel->Entered);
    EXPECT_TRUE(panel->ExitUi->activeSelf());
    EXPECT_FALSE(panel->enterUi->activeSelf());
    Step(3);
    EXPECT_TRUE(panel->gameObject().activeSelf()) << "hiding the driver does not take the panel away";

    // Drive off, and pick up a gun on the way.
    input->MoveDirection = {1, 0};
    input->isWalk = true;
    // One second at speed 5 takes the car from x 10 to about 15, and the check at 12 leaves it
    // room to turn and get going. It also supplies the driving time that is checked at the end.
    Step(60);
    input->MoveDirection = {};
    EXPECT_GT(car->transform().position().x, 12.0f);
    // Changed on the vehicle only, so a rifle in the player's hands afterwards shows that leaving
    // passes the gun back.
    car->GetComponent<TDCharacterShooter>()->CurGun = &rifle;

    panel->Exit();
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(game->Player.Get(), player);
    EXPECT_EQ(camera->Target.Get(), player);
    EXPECT_TRUE(Controller(*player).ActiveController);
    EXPECT_FALSE(Controller(*car).ActiveController);
    EXPECT_EQ(car->layer(), 13);
    // The exit point has travelled with the car, so the player gets out where the car is now and
    // not where it was entered.
    EXPECT_EQ(Vector3::Distance(player->transform().position(), vehicle->ExitPointer->position()), 0.0f);
    EXPECT_EQ(player->GetComponent<TDCharacterShooter>()->CurGun, &rifle) << "the gun the vehicle last used";
    EXPECT_GT(vehicles->secondsDriven, 0.9);
}

TEST_F(Vehicles, StandingStillItPlaysOnlyItsIdleAndMovingItsMotorWithDust) {
    WalkInAndEnter();
    // Forgets what was played up to here, so that the counts below start from zero.
    audio->Clear();
    Step(30);
    EXPECT_EQ(Plays("VehicleIdle"), 1u) << "one voice, asked for on every frame";
    EXPECT_EQ(Plays("VehicleRoad"), 0u);
    EXPECT_EQ(Plays("VehicleDrive"), 0u);
    EXPECT_FALSE(vehicle->DrivableRoadEffect->isPlaying());
    input->MoveDirection = {0, 1};
    input->isWalk = true;
    Step(30);
    EXPECT_EQ(Plays("VehicleRoad"), 1u);
    EXPECT_EQ(Plays("VehicleDrive"), 1u);
    EXPECT_TRUE(vehicle->DrivableRoadEffect->isPlaying());
    // Driving has to stop the idle sound and not merely play over it.
    EXPECT_FALSE(scene().Service<AudioManager>().IsPlaying("VehicleIdle"));
    input->MoveDirection = {};
    panel->Exit();
    // The sounds are checked one frame after leaving. By then the motor must have stopped,
    // although the car itself is still active.
    Step();
    EXPECT_FALSE(scene().Service<AudioManager>().IsPlaying("VehicleRoad"));
    EXPECT_FALSE(scene().Service<AudioManager>().IsPlaying("VehicleDrive"));
}

TEST_F(Vehicles, DestroyedWhileDrivenItPutsTheDriverOutAliveAndInControl) {
    WalkInAndEnter();
    // Read before the attacks, so that the expected place does not depend on the destroyed car.
    const Vector3 exit = vehicle->ExitPointer->position();
    // The first hit leaves 40 of 100 and the car stays; the second takes more than is left.
    armour->BeAttack(60);
    EXPECT_TRUE(car->activeSelf());
    armour->BeAttack(60);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(game->Player.Get(), player);
    EXPECT_TRUE(Controller(*player).ActiveController);
    EXPECT_EQ(player->transform().position(), exit);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_FALSE(panel->Entered);
    EXPECT_EQ(vehicles->CurTrigerDrivableVehicle.Get(), nullptr);
    // The driver now stands where the sphere was. These frames show that the trigger of the
    // inactive car does not open the panel again.
    Step(3);
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

// Each call comes without its precondition: ExitVehicle without a driver, Enter without a noticed
// vehicle and Exit with nothing entered. The player role and the player's active state have to
// come through unchanged.
TEST_F(Vehicles, LeavingAVehicleNobodyEnteredOrWithoutOneDoesNothing) {
    vehicle->ExitVehicle();
    EXPECT_EQ(game->Player.Get(), player);
    EXPECT_TRUE(player->activeSelf());
    panel->Enter();
    EXPECT_EQ(game->Player.Get(), player) << "no vehicle's trigger is around the player";
    panel->Exit();
    EXPECT_TRUE(player->activeSelf());
}

} // namespace
