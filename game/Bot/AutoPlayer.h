#pragma once
// The autoplayer behind --bot. It looks at the scene as a player looks at the screen (the player, the
// creatures about it, the loot on the ground, the camera) and plays with the touches a player's thumbs
// would make: the move stick on the left half, the aim stick and its firing ring on the
// right half, and taps on the HUD's buttons. It only feeds the input record; the game reads the
// touches exactly as it reads a player's.
//
// How it decides:
// - move stick: away from the creatures close by (running, with the aim let go, once one is very
//   close), else to the nearest gold, wood or better gun on screen, else back toward the level centre;
//   always steered away from the edge of the ground. Directions are
//   turned by the camera's heading, as a thumb pushes "up" to walk away from the camera.
// - aim stick: held in the firing ring toward the nearest creature within the equipped gun's range,
//   with the stick's automatic fire switched on, so holding fires; pulled back to the centre and let go
//   when no creature is left in range. The reload button is tapped when the magazine is empty and the
//   backpack holds rounds for it; a gun offered by the exchange panel is taken when it is better.
// - crates: between waves, the loot crates in plain sight are walked to and searched, their items taken
//   and what is better equipped (see CrateSearcher).
// - base: between waves, gun towers are put up around the level centre through the building menu and
//   upgraded from their details panels (see BotBuilder).
// - airdrops: the reward buttons are tapped as soon as they are ready (mercenaries, the mech, the weapon
//   crate, the car once no other vehicle is about), one advert at a time; the revival only once dead.
// - vehicles: a parked vehicle with nothing close is walked to and entered with the panel's button;
//   while driving, the same kiting steers the vehicle and its own turret fires. When all is calm and a
//   crate is left to search, the vehicle is driven near it and left with the exit button; the walk back
//   to it and the enter button follow once the crates are done or a creature comes.
// - houses: a crate inside a house is reached through its door (see Houses), opened with the door button
//   when it is shut; inside a house with creatures near, the player holds its ground and fires at the
//   doorway rather than run into the walls.
#include "engine/core/Object.h"
#include "engine/core/ObjectsOfType.h"
#include "engine/math/Vector.h"
#include "game/Bot/BotBuilder.h"
#include "game/Bot/CrateSearcher.h"
#include "game/Bot/Houses.h"

#include <unordered_map>
#include <vector>

namespace engine {
class Collider;
class GameObject;
class RectTransform;
class Scene;
} // namespace engine
namespace Quarn::Ai {
class QAIBase;
}
namespace Quarn::Controller {
class EquipController;
class QCharacterController;
class TDCharacterShooter;
class TopDownShooter;
} // namespace Quarn::Controller
namespace Quarn::Item {
struct GunDB;
}
namespace Quarn::Loots {
class TDLoot;
}
namespace Quarn::TopDownInput {
class AimMobile;
class MoveMobile;
} // namespace Quarn::TopDownInput
namespace Quarn::Ui {
class ADRewardButton;
class TDChangeWeaponUI;
} // namespace Quarn::Ui
namespace Quarn::Vehicle {
class DrivableVehicle;
}
namespace Quarn::Spawn {
class WaveDirector;
}

namespace Quarn::Bot {

class AutoPlayer {
public:
    // Fingers of its own, clear of the mouse (0), the window's fingers (from 1) and the keyboard stick (30).
    static constexpr int kMoveFinger = 27, kAimFinger = 28, kTapFinger = 29;

    // Once per frame, after Input::BeginFrame and before the scene steps. With no scene, or no living
    // player in it, every finger is lifted.
    void Feed(engine::Scene* scene);

    const BotBuilder& builder() const { return builder_; }
    const CrateSearcher& crates() const { return crates_; }

private:
    struct Finger {
        bool down = false;
        engine::Vector2 at;
    };
    enum class AimPhase { Idle, Hold, Leave };
    struct Creature {
        engine::Ref<Ai::QAIBase> agent;
        engine::Vector3 at;
        float distance; // on the ground
    };
    struct Move {
        engine::Vector3 direction; // on the ground, unit length or zero
        bool run = false;
    };
    // The agent a collider belongs to, so that the search up its objects is made once. The collider's
    // own reference tells a live entry from one whose collider is gone and whose address was reused.
    struct Owner {
        engine::Ref<engine::Collider> collider;
        engine::Ref<Ai::QAIBase> agent;
    };

    bool Bind(engine::Scene& scene);
    void LookAround(engine::Scene& scene, engine::Vector3 at);
    Ai::QAIBase* OwnerOf(engine::Collider& collider);
    bool Wanted(const Loots::TDLoot& loot) const;
    engine::GameObject* NearestLoot(engine::Vector3 at, engine::Vector3 within) const;
    Move DecideMove(engine::Vector3 at);
    // The way toward `goal` from `at`: through a house's door where walls stand between, kept on the map.
    engine::Vector3 Toward(engine::Vector3 at, engine::Vector3 goal);
    engine::Vector3 KeepOnMap(engine::Vector3 at, engine::Vector3 direction) const;
    void WatchProgress(engine::Vector3 at, Move& move);
    const Creature* PickTarget(float range);
    const Item::GunDB* CarriedAutoGun() const;
    bool TapButtons();
    bool CallAirdrops();
    bool TapReward(const Ui::ADRewardButton* button);
    bool OpenDoor();
    bool LeaveVehicle();
    Vehicle::DrivableVehicle* ParkedVehicle(engine::Vector3 at) const;
    bool Tap(const engine::RectTransform& button);
    void DriveMoveStick(const Move& move, float heading);
    void DriveAimStick(const Creature* target, engine::Vector3 at, float heading);
    void Lift(int finger, Finger& f);
    void LiftAll();

    // What was found of the scene; weak, so that a reloaded scene is found afresh.
    engine::Scene* scene_ = nullptr;
    mutable engine::ObjectsOfType<Vehicle::DrivableVehicle> vehicles_;
    engine::Ref<engine::GameObject> player_;
    engine::Ref<Controller::QCharacterController> vitals_;
    engine::Ref<Controller::EquipController> equip_;
    engine::Ref<Controller::TopDownShooter> shooter_;
    engine::Ref<Controller::TDCharacterShooter> autoShooter_;
    engine::Ref<engine::RectTransform> jumpButton_;
    engine::Ref<TopDownInput::MoveMobile> moveStick_;
    engine::Ref<TopDownInput::AimMobile> aimStick_;
    engine::Ref<engine::RectTransform> reloadButton_;
    engine::Ref<Ui::TDChangeWeaponUI> changePanel_;
    engine::Ref<engine::RectTransform> acceptButton_;
    // The character, which stays the one whose life counts while it drives a vehicle.
    engine::Ref<Controller::QCharacterController> character_;
    engine::Ref<Spawn::WaveDirector> waves_;
    bool driving_ = false;
    engine::Ref<engine::RectTransform> enterButton_, exitButton_, doorButton_;
    engine::Ref<Ui::ADRewardButton> revive_, mercenary_, mech_, car_, weapons_;
    // Frames until the next reward may be asked for: one advert plays at a time.
    int rewardIn_ = 0;
    bool bounded_ = false;
    engine::Vector3 mapMin_, mapMax_, centre_;
    int bindRetryIn_ = 0;

    // What was seen at the last look.
    int lookIn_ = 0, lootLookIn_ = 0;
    std::vector<Creature> creatures_;
    std::vector<engine::Ref<engine::GameObject>> loot_;
    std::vector<engine::Collider*> colliders_;
    std::vector<std::pair<float, size_t>> nearby_; // squared distance, index in colliders_
    std::unordered_map<const engine::Collider*, Owner> owners_;

    int frame_ = 0;
    Finger move_, aim_;
    AimPhase aimPhase_ = AimPhase::Idle;
    engine::Ref<Ai::QAIBase> target_;
    int framesWithoutTarget_ = 0;
    int tapCooldown_ = 0;
    bool tired_ = false;
    // Whether the move stick gets the player anywhere: where it was and since how many frames.
    engine::Vector3 progressFrom_;
    int progressFrames_ = 0;
    engine::Vector3 detour_;
    int detourFrames_ = 0;
    float detourSide_ = 1;
    engine::Ref<engine::GameObject> lootGoal_;
    int standingOnLoot_ = 0;
    // Loot that could not be reached, and the frame until which it is left alone.
    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> unreachable_;
    BotBuilder builder_;
    CrateSearcher crates_;
    engine::Ref<engine::GameObject> crateGoal_;
    Houses houses_;
    // The shut door the way goes through, set by the last Toward.
    engine::Ref<CanInteractive::Door> knock_;
    // Nothing threatens the player (no creature near, no loot in view); calm_ also says it is on foot.
    bool quiet_ = false, calm_ = false;
    // Driving, the vehicle has come to the crate it is to be left at.
    bool park_ = false;
};

} // namespace Quarn::Bot
