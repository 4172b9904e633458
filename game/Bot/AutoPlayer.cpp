#include "game/Bot/AutoPlayer.h"

#include "game/Bot/Screen.h"

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Ai/QAIBase.h"
#include "game/CanInteractive/Door.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Controller/TopDownController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Item/Gun.h"
#include "game/Item/GunDB.h"
#include "game/Loots/TDWeaponLoot.h"
#include "game/Manager/GameManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/TopDownInput/AimMobile.h"
#include "game/TopDownInput/MoveMobile.h"
#include "game/Ui/ADRewardButton.h"
#include "game/Ui/TDChangeWeaponUI.h"
#include "game/Vehicle/DrivableVehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarn::Bot {
namespace {

using engine::Input;
using engine::Vector2;
using engine::Vector3;

// Distances in metres on the ground. Creatures nearer than the first are walked away from; nearer than
// the second the player lets go of the aim, which slows it to a walk, and runs: a runner takes far fewer
// strikes, even from creatures faster than it.
constexpr float kKiteRadius = 12, kRunRadius = 7;
// Loot further than this is not walked to.
constexpr float kLootRadius = 15;
// Within this of the level centre the player stands still.
constexpr float kCentreRadius = 8;
// Nearer than this to the edge of the ground the player is steered back in.
constexpr float kEdgeMargin = 10;
// The scene is looked at every few frames, about a player's reaction time apart; in between the
// decisions use what was seen.
constexpr int kLookEveryFrames = 3;
// Colliders of creatures looked at closely, nearest first: enough to see a horde coming from all sides.
constexpr size_t kCreaturesLookedAt = 24;
// Looks between two searches for loot.
constexpr int kLootEveryLooks = 4;
// Frames a tapped button is left alone, so that one press is not taken for several.
constexpr int kTapCooldownFrames = 30;
// Frames the aim is held after its last target went, so that one creature dying does not end the burst.
constexpr int kHoldWithoutTargetFrames = 20;
// Frames between two searches for a HUD the scene does not have.
constexpr int kBindRetryFrames = 60;
// A runner at no stamina stands still, so below the first it walks until it has the second again.
constexpr float kTiredStamina = 2, kRestedStamina = 35;
// With nothing near, a player below this much stamina stands until it is back: stamina only comes
// back while standing, and the next wave wants it full.
constexpr float kRestUntilStamina = 90;
// A player pushed this many frames that got less than kStuckDistance metres is stuck; it then walks
// across for kDetourFrames, and leaves alone for kUnreachableFrames the loot it was after.
constexpr int kProgressFrames = 30, kDetourFrames = 45, kUnreachableFrames = 1200;
constexpr float kStuckDistance = 0.3f;
// Loot nearer than this (metres) is stood on rather than walked to.
constexpr float kReached = 0.4f;
// Reach in metres beyond which a gun's range adds nothing: about what the screen shows ahead.
constexpr float kUsefulRange = 16;
// A creature nearer than this share of the aimed one's distance takes the aim.
constexpr float kSwitchTarget = 0.6f;
// Frames between two adverts asked for: longer than an advert plays.
constexpr int kRewardGapFrames = 600;
// A parked vehicle further than this is not walked to.
constexpr float kVehicleRadius = 45;
// With no creature nearer than this (metres), the bot builds.
constexpr float kCalmRadius = 20;
// A vehicle driven to a crate is left this near it (metres): beside it, off the crate and the walls.
constexpr float kParkRadius = 5;
// Game seconds before the next wave within which a vehicle is no longer left for a crate, and a walker
// lets the crates be.
constexpr double kLeaveBeforeWave = 25, kBackBeforeWave = 10;

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

// The heading (yaw, degrees) the camera looks along: pushing a stick up the screen goes that way.
float CameraHeading(const engine::Camera* camera) {
    if (!camera) return 0;
    const Vector3 f = camera->transform().forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) return 0;
    return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

// The stick direction that moves or aims along a direction on the ground.
Vector2 ToStick(Vector3 direction, float heading) {
    const Vector3 local = engine::Quaternion::AngleAxis(-heading, Vector3::Up()) * direction;
    return Vector2{local.x, local.z}.Normalized();
}

// What a gun is worth to the automatic shooter: damage per second, scaled by its reach.
float Firepower(const Item::GunDB& gun) {
    if (gun.ShootSpeed <= 0) return 0;
    return gun.Damage / gun.ShootSpeed * std::min(gun.GunRange, kUsefulRange) / kUsefulRange;
}

bool Better(const Item::GunDB* offered, const Item::GunDB* carried) {
    return offered && offered != carried && (!carried || Firepower(*offered) > Firepower(*carried));
}

bool OnScreen(const engine::Camera* camera, Vector3 at) {
    if (!camera) return true;
    const Vector3 s = camera->WorldToScreenPoint(at);
    const Vector2 size = Input::screenSize();
    return s.z > 0 && s.x >= 0 && s.y >= 0 && s.x <= size.x && s.y <= size.y;
}

} // namespace

// The HUD is searched once per scene; the player, which may come later or change, every frame.
bool AutoPlayer::Bind(engine::Scene& scene) {
    if (&scene != scene_ || (!moveStick_ && --bindRetryIn_ <= 0)) {
        scene_ = &scene;
        bindRetryIn_ = kBindRetryFrames;
        moveStick_ = scene.FindObjectOfType<TopDownInput::MoveMobile>(true);
        aimStick_ = scene.FindObjectOfType<TopDownInput::AimMobile>(true);
        engine::GameObject* jump = FindNamed(scene, "JumpButton");
        jumpButton_ = jump ? jump->GetComponent<engine::RectTransform>() : nullptr;
        engine::GameObject* reload = FindNamed(scene, "ReloadButton");
        reloadButton_ = reload ? reload->GetComponent<engine::RectTransform>() : nullptr;
        changePanel_ = scene.FindObjectOfType<Ui::TDChangeWeaponUI>(true);
        engine::GameObject* accept = changePanel_ ? FindNamed(changePanel_->transform(), "Accept") : nullptr;
        acceptButton_ = accept ? accept->GetComponent<engine::RectTransform>() : nullptr;
        auto rect = [&](std::string_view name) -> engine::RectTransform* {
            engine::GameObject* button = FindNamed(scene, name);
            return button ? button->GetComponent<engine::RectTransform>() : nullptr;
        };
        enterButton_ = rect("EnterButton");
        exitButton_ = rect("ExitButton");
        doorButton_ = rect("DoorButton");
        houses_.Bind(scene);
        auto reward = [&](std::string_view name) -> Ui::ADRewardButton* {
            engine::GameObject* button = FindNamed(scene, name);
            return button ? button->GetComponent<Ui::ADRewardButton>() : nullptr;
        };
        revive_ = reward("ReviveButton");
        mercenary_ = reward("MercenaryButton");
        mech_ = reward("MechButton");
        car_ = reward("VehicleButton");
        weapons_ = reward("WeaponButton");
        character_ = scene.FindObjectOfType<Controller::QCharacterController>(true);
        waves_ = scene.FindObjectOfType<Spawn::WaveDirector>(true);
        player_ = nullptr;
        bounded_ = false;
        owners_.clear();
        lookIn_ = lootLookIn_ = 0;
    }
    const Manager::GameManager* game = Manager::GameManager::Instance;
    engine::GameObject* player = game ? game->Player.Get() : nullptr;
    if (!player) return false;
    if (player_ != player) {
        player_ = player;
        vitals_ = player->GetComponent<Controller::QCharacterController>();
        driving_ = player->GetComponent<Vehicle::DrivableVehicle>() != nullptr;
        if (!vitals_) vitals_ = character_;
        equip_ = player->GetComponent<Controller::EquipController>();
        shooter_ = player->GetComponent<Controller::TopDownShooter>();
        autoShooter_ = nullptr;
        if (!bounded_) centre_ = player->transform().position();
        if (const engine::GameObject* ground = game->CurTerrain.Get())
            if (const auto* terrain = ground->GetComponent<engine::Terrain>()) {
                mapMin_ = ground->transform().position();
                mapMax_ =
                    mapMin_ + Vector3{static_cast<float>(terrain->samplesX() - 1) * terrain->cellSize(), 0,
                                      static_cast<float>(terrain->samplesZ() - 1) * terrain->cellSize()};
                centre_ = (mapMin_ + mapMax_) * 0.5f;
                bounded_ = true;
            }
    }
    // The wave director arms the player with the automatic shooter after the level is built.
    if (!autoShooter_) autoShooter_ = player->GetComponent<Controller::TDCharacterShooter>();
    return true;
}

void AutoPlayer::Feed(engine::Scene* scene) {
    ++frame_;
    if (tapCooldown_ > 0) --tapCooldown_;
    if (!scene || !Bind(*scene)) return LiftAll();
    // The game begins in the aircraft: the jump comes first, with a tap like any button's.
    if (Shown(jumpButton_.Get())) {
        LiftAll();
        if (tapCooldown_ == 0) Tap(*jumpButton_);
        return;
    }
    if (rewardIn_ > 0) --rewardIn_;
    const Controller::QCharacterController* vitals = vitals_.Get();
    if (!vitals) return LiftAll();
    if (vitals->isDead) {
        // A dead player can only ask for its revival.
        LiftAll();
        TapReward(revive_.Get());
        return;
    }

    // A press the stick never took (something else lay over it, or it was hidden) is lifted and made again.
    if (move_.down && !(Shown(moveStick_.Get()) && moveStick_->isPress)) Lift(kMoveFinger, move_);
    if (aim_.down && !(Shown(aimStick_.Get()) && aimStick_->isPress)) {
        Lift(kAimFinger, aim_);
        aimPhase_ = AimPhase::Idle;
    }

    const Vector3 at = player_->transform().position();
    if (--lookIn_ <= 0) {
        LookAround(*scene, at);
        lookIn_ = kLookEveryFrames;
    } else {
        for (Creature& k : creatures_)
            k.distance = Flat(k.at - at).Magnitude();
    }
    // Between waves, once the loot in view is picked up, the base grows; the sticks wait while the
    // building menu covers them.
    const bool calm = loot_.empty() && std::none_of(creatures_.begin(), creatures_.end(), [](const Creature& k) {
                          return k.distance < kCalmRadius;
                      });
    quiet_ = calm;
    calm_ = calm && !driving_;
    // Towers go up around the spot held, so the builder starts only there.
    const bool home = Flat(centre_ - at).Magnitude() <= kCentreRadius;
    if (builder_.Feed(*scene, centre_, calm && (home || builder_.Busy()))) {
        LiftAll();
        return;
    }
    // At a crate: the search, the panels; the player stands still meanwhile.
    if (!driving_ && crates_.Feed(*scene, calm_)) {
        LiftAll();
        return;
    }
    Move move = DecideMove(at);
    WatchProgress(at, move);

    const Item::Gun* gun = equip_ ? equip_->EquipedGun.Get() : nullptr;
    const auto* gunRecord = gun && gun->weaponDB ? gun->weaponDB->As<Item::GunDB>() : nullptr;
    const bool reloading = shooter_ && shooter_->Reloading;
    const Creature* target = nullptr;
    // Aiming slows the player to a walk, so a runner keeps the aim stick free.
    if (gunRecord && gun->BulletStack > 0 && !reloading && !move.run)
        target = PickTarget(gunRecord->GunRange);

    if (aimPhase_ == AimPhase::Idle && TapButtons()) {
        Lift(kMoveFinger, move_);
        return;
    }
    if (OpenDoor() || LeaveVehicle() || CallAirdrops()) return;
    // A runner lets go of the aim at once.
    if (move.run) framesWithoutTarget_ = kHoldWithoutTargetFrames;
    const float heading = CameraHeading(engine::Camera::Main());
    DriveMoveStick(move, heading);
    DriveAimStick(target, at, heading);
}

// The creatures about the player, and the loot in view worth walking to.
void AutoPlayer::LookAround(engine::Scene& scene, Vector3 at) {
    auto& world = scene.Service<engine::PhysicsWorld>();
    creatures_.clear();
    const Controller::TDCharacterShooter* autoShooter = autoShooter_.Get();
    const engine::LayerMask enemies = autoShooter && autoShooter->EnemyLayer.value
                                          ? autoShooter->EnemyLayer
                                          : engine::Layers::Mask({"Enemy"});
    const Item::Gun* gun = equip_ ? equip_->EquipedGun.Get() : nullptr;
    const auto* gunRecord = gun && gun->weaponDB ? gun->weaponDB->As<Item::GunDB>() : nullptr;
    const float radius = std::max(kKiteRadius, gunRecord ? gunRecord->GunRange : 0.0f);
    // Only the nearest few decide anything. In a crowd they all stand within half the distance, and
    // the world answers the smaller sphere much faster.
    if (world.OverlapSphere(at, radius * 0.5f, colliders_, enemies, engine::QueryTriggers::Ignore) <
        static_cast<int>(kCreaturesLookedAt))
        world.OverlapSphere(at, radius, colliders_, enemies, engine::QueryTriggers::Ignore);
    // Ties keep the order the world lists them in.
    nearby_.clear();
    for (size_t i = 0; i < colliders_.size(); ++i)
        nearby_.push_back({Flat(colliders_[i]->transform().position() - at).SqrMagnitude(), i});
    const size_t closely = std::min(nearby_.size(), kCreaturesLookedAt);
    std::partial_sort(nearby_.begin(), nearby_.begin() + static_cast<std::ptrdiff_t>(closely), nearby_.end());
    for (size_t n = 0; n < closely; ++n) {
        Ai::QAIBase* agent = OwnerOf(*colliders_[nearby_[n].second]);
        if (!agent || agent->CurAiState == Ai::AiState::Dead || !agent->gameObject().activeInHierarchy())
            continue;
        // A creature of several colliders is one creature.
        if (std::any_of(creatures_.begin(), creatures_.end(),
                        [&](const Creature& k) { return k.agent == agent; }))
            continue;
        const Vector3 where = agent->transform().position();
        creatures_.push_back({agent, where, Flat(where - at).Magnitude()});
    }

    // Loot lies still: it is looked for every few looks.
    if (--lootLookIn_ > 0) return;
    lootLookIn_ = kLootEveryLooks;
    loot_.clear();
    std::erase_if(unreachable_, [&](const auto& e) { return !e.first || e.second <= frame_; });
    const engine::Camera* camera = engine::Camera::Main();
    const int layer = engine::Layers::NameToLayer("Pickup");
    const engine::LayerMask pickups = layer >= 0 ? engine::LayerMask::Of(layer) : engine::LayerMask::All();
    world.OverlapSphere(at, kLootRadius, colliders_, pickups, engine::QueryTriggers::Collide);
    for (engine::Collider* c : colliders_) {
        const auto* loot = c->GetComponent<Loots::TDLoot>();
        if (!loot || !c->gameObject().activeInHierarchy() || !Wanted(*loot)) continue;
        if (std::any_of(unreachable_.begin(), unreachable_.end(),
                        [&](const auto& e) { return e.first == &loot->gameObject(); }))
            continue;
        if (OnScreen(camera, loot->transform().position())) loot_.emplace_back(&loot->gameObject());
    }
}

Ai::QAIBase* AutoPlayer::OwnerOf(engine::Collider& collider) {
    Owner& known = owners_[&collider];
    if (known.collider != &collider || !known.agent) {
        known.collider = &collider;
        known.agent = collider.gameObject().GetComponentInParent<Ai::QAIBase>(true);
    }
    return known.agent.Get();
}

bool AutoPlayer::Wanted(const Loots::TDLoot& loot) const {
    const Item::ItemDB* item = loot.CurPickupItem.itemDB;
    if (!item) return false;
    if (dynamic_cast<const Loots::TDWeaponLoot*>(&loot))
        return Better(item->As<Item::GunDB>(), CarriedAutoGun());
    return item->ItemName == "金币" || item->ItemName == "木材";
}

// The nearest loot seen that is still there; with `within` non-zero, only loot that lies that way.
engine::GameObject* AutoPlayer::NearestLoot(Vector3 at, Vector3 within) const {
    engine::GameObject* best = nullptr;
    float bestDistance = kLootRadius;
    for (const engine::Ref<engine::GameObject>& seen : loot_) {
        engine::GameObject* go = seen.Get();
        if (!go || !go->activeInHierarchy()) continue;
        const Vector3 way = Flat(go->transform().position() - at);
        const float d = way.Magnitude();
        if (d >= bestDistance) continue;
        if (within.SqrMagnitude() > 0 && (d <= kReached || Vector3::Dot(way / d, within) < 0.5f)) continue;
        best = go;
        bestDistance = d;
    }
    return best;
}

AutoPlayer::Move AutoPlayer::DecideMove(Vector3 at) {
    const float stamina = vitals_->CurStamina;
    if (stamina <= kTiredStamina) tired_ = true;
    if (stamina >= kRestedStamina) tired_ = false;

    Vector3 away;
    float nearest = kKiteRadius;
    for (const Creature& k : creatures_) {
        if (k.distance >= kKiteRadius) continue;
        nearest = std::min(nearest, k.distance);
        // The nearest count most; one standing on the player pushes as hard as one half a metre off.
        away += Flat(at - k.at).Normalized() / std::max(k.distance, 0.5f);
    }
    Move m;
    lootGoal_ = nullptr;
    crateGoal_ = nullptr;
    knock_ = nullptr;
    park_ = false;
    if (nearest < kKiteRadius) {
        // Walls all round but the doorway: running only meets them, while the creatures come in one way.
        if (houses_.Inside(at)) return m;
        // A vehicle close by, and not beyond the creatures, is the better way out.
        if (!driving_)
            if (const Vehicle::DrivableVehicle* vehicle = ParkedVehicle(at)) {
                const Vector3 toVehicle = Flat(vehicle->transform().position() - at).Normalized();
                if (away.SqrMagnitude() > 1e-6f && Vector3::Dot(toVehicle, away.Normalized()) > -0.2f) {
                    m.direction = Toward(at, vehicle->transform().position());
                    m.run = !tired_;
                    return m;
                }
            }
        // Surrounded evenly, the way back toward the centre is as good as any.
        const Vector3 way = away.SqrMagnitude() > 1e-6f ? away.Normalized() : Flat(centre_ - at).Normalized();
        m.direction = KeepOnMap(at, way);
        m.run = nearest < kRunRadius && !tired_;
        // Loot that lies on the way out is picked up on the way.
        if (engine::GameObject* loot = NearestLoot(at, m.direction)) {
            m.direction = KeepOnMap(at, Flat(loot->transform().position() - at).Normalized());
            lootGoal_ = loot;
        }
        return m;
    }
    // Between waves, the crates not yet searched come before the vehicle, and so does the loot in view
    // while nothing is about. A vehicle is left for a crate only with time for the search before the
    // next wave, and a walker goes back to it as that wave comes.
    const Spawn::WaveDirector* waves = waves_.Get();
    const double nextWave = waves ? waves->SecondsToNextWave() : std::numeric_limits<double>::infinity();
    engine::GameObject* crate = quiet_ && scene_ && nextWave > (driving_ ? kLeaveBeforeWave : kBackBeforeWave)
                                    ? crates_.Goal(*scene_, at, centre_)
                                    : nullptr;
    if (!driving_ && !crate && !(creatures_.empty() && NearestLoot(at, {}))) {
        if (const Vehicle::DrivableVehicle* vehicle = ParkedVehicle(at)) {
            m.direction = Toward(at, vehicle->transform().position());
            return m;
        }
    }
    if (stamina < kRestUntilStamina && creatures_.empty() && !driving_) return m;
    if (engine::GameObject* loot = NearestLoot(at, {})) {
        const Vector3 way = Flat(loot->transform().position() - at);
        const float d = way.Magnitude();
        lootGoal_ = loot;
        if (d > kReached) {
            standingOnLoot_ = 0;
            m.direction = Toward(at, loot->transform().position());
            return m;
        }
        // Gold and wood are taken on arrival; a gun that is not offered before long never will be.
        if (++standingOnLoot_ > kProgressFrames) {
            unreachable_.emplace_back(lootGoal_, frame_ + kUnreachableFrames);
            standingOnLoot_ = 0;
        }
        return m;
    }
    if (crate) {
        crateGoal_ = crate;
        // A vehicle is left near the crate, or in front of the door of the house it stands in.
        if (driving_ && Flat(houses_.Way(at, crate->transform().position()) - at).Magnitude() < kParkRadius) {
            park_ = true;
            return m;
        }
        m.direction = Toward(at, crate->transform().position());
        return m;
    }
    if (Flat(centre_ - at).Magnitude() > kCentreRadius) m.direction = Toward(at, centre_);
    return m;
}

Vector3 AutoPlayer::Toward(Vector3 at, Vector3 goal) {
    CanInteractive::Door* knock = nullptr;
    const Vector3 way = Flat(houses_.Way(at, goal, &knock) - at);
    knock_ = knock;
    return way.SqrMagnitude() > 1e-8f ? KeepOnMap(at, way.Normalized()) : Vector3{};
}

// Near an edge of the ground the way out is bent back in, harder the nearer the edge.
Vector3 AutoPlayer::KeepOnMap(Vector3 at, Vector3 direction) const {
    if (!bounded_) return direction;
    const float margin = kEdgeMargin;
    auto inward = [&](float p, float lo, float hi) {
        return engine::Mathf::Clamp01((lo + margin - p) / margin) -
               engine::Mathf::Clamp01((p - (hi - margin)) / margin);
    };
    const float pushX = inward(at.x, mapMin_.x, mapMax_.x), pushZ = inward(at.z, mapMin_.z, mapMax_.z);
    Vector3 d = direction + Vector3{2 * pushX, 0, 2 * pushZ};
    // Within the last metres the outward part goes altogether.
    if (pushX > 0.75f) d.x = std::max(d.x, 0.0f);
    if (pushX < -0.75f) d.x = std::min(d.x, 0.0f);
    if (pushZ > 0.75f) d.z = std::max(d.z, 0.0f);
    if (pushZ < -0.75f) d.z = std::min(d.z, 0.0f);
    return Flat(d).Normalized();
}

void AutoPlayer::WatchProgress(Vector3 at, Move& move) {
    if (detourFrames_ > 0) {
        --detourFrames_;
        move.direction = KeepOnMap(at, detour_);
    }
    if (move.direction.SqrMagnitude() == 0 || progressFrames_ == 0) {
        progressFrom_ = at;
        progressFrames_ = move.direction.SqrMagnitude() == 0 ? 0 : 1;
        return;
    }
    if (++progressFrames_ < kProgressFrames) return;
    if (Flat(at - progressFrom_).Magnitude() < kStuckDistance) {
        if (lootGoal_) unreachable_.emplace_back(lootGoal_, frame_ + kUnreachableFrames);
        crates_.Stuck(crateGoal_.Get());
        detour_ = engine::Quaternion::AngleAxis(90 * detourSide_, Vector3::Up()) * move.direction;
        detourSide_ = -detourSide_;
        detourFrames_ = kDetourFrames;
        move.direction = KeepOnMap(at, detour_);
    }
    progressFrom_ = at;
    progressFrames_ = 1;
}

const AutoPlayer::Creature* AutoPlayer::PickTarget(float range) {
    const Creature* nearest = nullptr;
    const Creature* current = nullptr;
    for (const Creature& k : creatures_) {
        if (k.distance > range) continue;
        if (!nearest || k.distance < nearest->distance) nearest = &k;
        if (target_ == k.agent) current = &k;
    }
    const Creature* pick =
        current && !(nearest->distance < current->distance * kSwitchTarget) ? current : nearest;
    target_ = pick ? pick->agent : nullptr;
    return pick;
}

const Item::GunDB* AutoPlayer::CarriedAutoGun() const {
    const Controller::TDCharacterShooter* s = autoShooter_.Get();
    return s ? s->CurGun : nullptr;
}

// One button a frame, while the aim stick is let go: the stick's automatic fire, the reload, a better gun.
bool AutoPlayer::TapButtons() {
    if (tapCooldown_ > 0) return false;
    const TopDownInput::AimMobile* aim = aimStick_.Get();
    const engine::Image* autoFire = aim ? aim->AutoShootButton.Get() : nullptr;
    if (aim && !aim->AutoFire && Shown(autoFire))
        if (const auto* rect = autoFire->GetComponent<engine::RectTransform>()) return Tap(*rect);

    const Item::Gun* gun = equip_ ? equip_->EquipedGun.Get() : nullptr;
    if (gun && gun->BulletStack == 0 && gun->CountBackpackRounds() > 0 &&
        !(shooter_ && shooter_->Reloading) && Shown(reloadButton_.Get()))
        return Tap(*reloadButton_);

    const Ui::TDChangeWeaponUI* panel = changePanel_.Get();
    if (Shown(panel) && Shown(acceptButton_.Get()) && panel->CurWeapon &&
        Better(panel->CurWeapon->As<Item::GunDB>(), CarriedAutoGun()))
        return Tap(*acceptButton_);
    return false;
}

// The reward buttons, and the vehicle panel's enter button once the player stands at a vehicle's door.
bool AutoPlayer::CallAirdrops() {
    if (tapCooldown_ > 0) return false;
    // A vehicle is not got into while crates are left to search and all is calm.
    const bool crateLeft = calm_ && scene_ && crates_.Goal(*scene_, player_->transform().position(), centre_);
    if (!driving_ && !crateLeft && Shown(enterButton_.Get())) return Tap(*enterButton_);
    if (TapReward(mercenary_.Get()) || TapReward(weapons_.Get())) return true;
    if (driving_) return false;
    // The crates come first while all is calm.
    // A vehicle called to a house would come down on its roof.
    if (crateLeft || houses_.Inside(player_->transform().position())) return false;
    if (TapReward(mech_.Get())) return true;
    const Ui::ADRewardButton* mech = mech_.Get();
    return (!mech || mech->CanRewardAmount <= 0) && !ParkedVehicle(player_->transform().position()) &&
           TapReward(car_.Get());
}

// A shut door on the way opens with the door button once the player stands at it.
bool AutoPlayer::OpenDoor() {
    const CanInteractive::Door* door = knock_.Get();
    if (tapCooldown_ > 0 || driving_ || !door || door->Open || !Shown(doorButton_.Get())) return false;
    const auto* walker = player_->GetComponent<Controller::TopDownController>();
    if (!walker || walker->CurrentInteractiveObj.Get() != door) return false;
    Lift(kMoveFinger, move_);
    return Tap(*doorButton_);
}

// At the crate it drove to, the driver gets out.
bool AutoPlayer::LeaveVehicle() {
    if (tapCooldown_ > 0 || !driving_ || !park_ || !Shown(exitButton_.Get())) return false;
    Lift(kMoveFinger, move_);
    return Tap(*exitButton_);
}

bool AutoPlayer::TapReward(const Ui::ADRewardButton* button) {
    if (!button || rewardIn_ > 0 || tapCooldown_ > 0 || !Shown(button) || !button->CanReward ||
        button->CanRewardAmount <= 0)
        return false;
    const auto* rect = button->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    rewardIn_ = kRewardGapFrames;
    return Tap(*rect);
}

// The nearest vehicle standing empty within reach, when no creature is close enough to stop the walk.
Vehicle::DrivableVehicle* AutoPlayer::ParkedVehicle(Vector3 at) const {
    if (!scene_) return nullptr;
    for (const Creature& k : creatures_)
        if (k.distance < kRunRadius) return nullptr;
    Vehicle::DrivableVehicle* best = nullptr;
    float bestDistance = kVehicleRadius;
    for (Vehicle::DrivableVehicle* v : vehicles_.Find(*scene_)) {
        if (v->Driven()) continue;
        const float d = Flat(v->transform().position() - at).Magnitude();
        if (d < bestDistance) {
            best = v;
            bestDistance = d;
        }
    }
    return best;
}

// Down and up within the frame: the event system still presses and clicks.
bool AutoPlayer::Tap(const engine::RectTransform& button) {
    const Vector2 at = Place(button).centre;
    Input::TouchDown(kTapFinger, at);
    Input::TouchUp(kTapFinger, at);
    tapCooldown_ = kTapCooldownFrames;
    return true;
}

void AutoPlayer::DriveMoveStick(const Move& move, float heading) {
    const TopDownInput::MoveMobile* stick = moveStick_.Get();
    const engine::RectTransform* area = stick ? stick->GetComponent<engine::RectTransform>() : nullptr;
    if (move.direction.SqrMagnitude() == 0 || !Shown(stick) || !area) return Lift(kMoveFinger, move_);
    // Past the walk zone runs; well inside it walks.
    const float walkZone = stick->WalkHandleScale;
    const float reach = move.run ? std::min(1.0f, walkZone + (1 - walkZone) * 0.8f) : walkZone * 0.6f;
    const OnScreenRect place = Place(*area);
    const Vector2 to = place.centre + ToStick(move.direction, heading) * (place.halfWidth * reach);
    if (!move_.down) {
        Input::TouchDown(kMoveFinger, to);
        move_ = {true, to};
    } else if (!(to == move_.at)) {
        Input::TouchMove(kMoveFinger, to);
        move_.at = to;
    }
}

// The knob follows the finger's movement, not its place: the finger is pressed where the knob lies and
// moved by what the knob still has to go.
void AutoPlayer::DriveAimStick(const Creature* target, Vector3 at, float heading) {
    const TopDownInput::AimMobile* stick = aimStick_.Get();
    const engine::RectTransform* area = stick ? stick->rectTransform.Get() : nullptr;
    const engine::RectTransform* knob = stick ? stick->Handle.Get() : nullptr;
    if (!Shown(stick) || !area || !knob) {
        Lift(kAimFinger, aim_);
        aimPhase_ = AimPhase::Idle;
        return;
    }
    framesWithoutTarget_ = target ? 0 : framesWithoutTarget_ + 1;
    const bool hold =
        target || (aimPhase_ == AimPhase::Hold && framesWithoutTarget_ < kHoldWithoutTargetFrames);
    switch (aimPhase_) {
    case AimPhase::Idle:
        // A stick left in firing mode keeps the player aiming, and so walking: it is cleared too.
        if (!hold && !stick->ShooterMode) return;
        aim_ = {true, Place(*knob).centre};
        Input::TouchDown(kAimFinger, aim_.at);
        aimPhase_ = AimPhase::Hold;
        return;
    case AimPhase::Hold: {
        if (hold && !target) return;
        const OnScreenRect place = Place(*area);
        Vector2 wanted = place.centre;
        if (target) {
            // Half way into the firing ring, which starts 15 stick units inside the rim.
            const float radius = stick->InputUiRidus;
            const float ring = radius > 15 ? (radius - 15) / radius : 0.9f;
            wanted += ToStick(Flat(target->at - at), heading) * (place.halfWidth * (1 + ring) * 0.5f);
        }
        const Vector2 step = wanted - Place(*knob).centre;
        if (step.SqrMagnitude() > 0.25f) {
            aim_.at += step;
            Input::TouchMove(kAimFinger, aim_.at);
        }
        // Back at the centre the stick leaves firing mode; it is let go on the next frame.
        if (!hold) aimPhase_ = AimPhase::Leave;
        return;
    }
    case AimPhase::Leave:
        Lift(kAimFinger, aim_);
        aimPhase_ = AimPhase::Idle;
        return;
    }
}

void AutoPlayer::Lift(int finger, Finger& f) {
    if (!f.down) return;
    Input::TouchUp(finger, f.at);
    f.down = false;
}

void AutoPlayer::LiftAll() {
    Lift(kMoveFinger, move_);
    Lift(kAimFinger, aim_);
    aimPhase_ = AimPhase::Idle;
    target_ = nullptr;
}

} // namespace Quarn::Bot
