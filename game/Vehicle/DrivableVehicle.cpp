/*
 * Swaps the player between a driver and a vehicle, and runs the vehicle's sounds and dust while it
 * is driven. EnterVehicle moves control, the game's Player, the camera target, the layer and the
 * creatures' attention to the vehicle, and ExitVehicle moves them back. BeforeController remembers
 * the driver between the two calls, and parkedLayer_ remembers the layer to restore. Death puts
 * any driver out first, then plays the destruction effects and deactivates the object.
 */
#include "game/Vehicle/DrivableVehicle.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/ParticleSystem.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownController.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Manager/VehicleManager.h"
#include "game/Ui/EnterUi.h"
#include "game/Ui/TDAutoShooterUi.h"
#include "game/Ui/TDChangeWeaponUI.h"
#include "game/Ui/UiManager.h"
#include "game/VFX/AutoCleanVFX.h"

namespace Quarn::Vehicle {

void DrivableVehicle::Start() {
    // Without a TopDownController the vehicle can still be entered, but Update does nothing.
    if (!downController) downController = GetComponent<Controller::TopDownController>();
}

Ui::TDAutoShooterUi* DrivableVehicle::AutoShooterPanel() const {
    if (const Ui::UiManager* ui = Ui::UiManager::_Instacne; ui && ui->tDAutoShooterUi) return ui->tDAutoShooterUi.Get();
    return scene().FindObjectOfType<Ui::TDAutoShooterUi>(true);
}

// ExitPointer, stood on the ground below or above it: a vehicle on a slope holds its exit point off the
// ground's level, and a driver put into the ground would fall through it.
engine::Vector3 DrivableVehicle::ExitPoint(const engine::GameObject& driver) const {
    const engine::Transform* exit = ExitPointer.Get();
    engine::Vector3 at = exit ? exit->position() : transform().position();
    const auto* legs = driver.GetComponent<Controller::TopDownController>();
    const engine::LayerMask ground = legs ? legs->GroundLayer : engine::LayerMask{};
    // The driver's own ground layers decide what counts as ground. With none to test against, the
    // exit point is used at its own height.
    if (ground == engine::LayerMask{}) return at;
    constexpr float kReach = 50;
    engine::RaycastHit hit;
    // The ray starts 50 above the point and runs 100 down. An exit point at y = 3 is searched from
    // 53 to -47, and a hit at 1.2 puts the driver at 1.2. Only the height changes, and a miss
    // keeps the original one.
    if (scene().Service<engine::PhysicsWorld>().Raycast(at + engine::Vector3{0, kReach, 0}, engine::Vector3::Down(), hit,
                                                        2 * kReach, ground, engine::QueryTriggers::Ignore))
        at.y = hit.point.y;
    return at;
}

bool DrivableVehicle::Driven() const { return BeforeController.Get() != nullptr; }

void DrivableVehicle::EnterVehicle(engine::GameObject* beforeCrt, bool hideBefore) {
    if (!beforeCrt) return;
    auto& audio = scene().Service<engine::AudioManager>();
    if (!EnterSound.empty()) audio.PlayAttached(EnterSound, transform(), EnterSoundVolume);
    Controller::TopDownController* own = downController.Get();
    if (own) own->ActiveController = true;
    auto* shooter = GetComponent<Controller::TDCharacterShooter>();
    // The driver's gun is copied into the vehicle's shooter here, and ExitVehicle copies it back,
    // so a gun changed while driving stays with the driver.
    if (UsePlayerWeapon && shooter)
        if (const auto* theirs = beforeCrt->GetComponent<Controller::TDCharacterShooter>()) shooter->CurGun = theirs->CurGun;
    // The driver needs a CharacterMotor: without one this stays null, Driven returns false and
    // ExitVehicle returns at once.
    BeforeController = beforeCrt->GetComponent<Controller::CharacterMotor>();
    if (Controller::CharacterMotor* before = BeforeController.Get()) before->ActiveController = false;
    if (auto* game = Manager::GameManager::Instance) game->Player = &gameObject();
    if (auto* camera = Controller::TopDownCamaraController::instance) camera->Target = &gameObject();
    // The creatures look for the player's layer: the vehicle carries it while it is driven.
    parkedLayer_ = gameObject().layer();
    gameObject().SetLayer(beforeCrt->layer());
    // Creatures after the driver go after the vehicle instead.
    Ai::QAIBase::RetargetAll(scene(), *beforeCrt, gameObject());
    if (hideBefore) beforeCrt->SetActive(false);
    // Control has fully changed hands by now; the rest only connects the weapon panels, which need
    // a shooter.
    if (!shooter) return;
    if (VehicleCanPickupWeapon) {
        const Ui::UiManager* ui = Ui::UiManager::_Instacne;
        shooter->tDChangeWeaponUI =
            ui && ui->tDChangeWeaponUI ? ui->tDChangeWeaponUI.Get() : scene().FindObjectOfType<Ui::TDChangeWeaponUI>(true);
    }
    Ui::TDAutoShooterUi* panel = AutoShooterPanel();
    if (!panel) return;
    // The listener is not removed on exit. Without this flag a second entry would add another, and
    // each weapon change would refresh the panel twice.
    if (!panelSubscribed_) {
        panelSubscribed_ = true;
        // The listener can outlive the panel, so it holds a Ref and checks it on each call.
        shooter->ChangeWeaponEvent.AddListener([ui = engine::Ref<Ui::TDAutoShooterUi>(panel)] {
            if (Ui::TDAutoShooterUi* p = ui.Get()) p->UpdateWeapon();
        });
    }
    // CurGun may have been assigned directly above, so the panel is brought up to date here
    // without waiting for a weapon change.
    panel->UpdateWeapon();
}

void DrivableVehicle::ExitVehicle() {
    Controller::CharacterMotor* before = BeforeController.Get();
    if (!before) return;
    engine::GameObject& driver = before->gameObject();
    auto* shooter = GetComponent<Controller::TDCharacterShooter>();
    if (UsePlayerWeapon && shooter)
        if (auto* theirs = driver.GetComponent<Controller::TDCharacterShooter>()) theirs->CurGun = shooter->CurGun;
    auto& audio = scene().Service<engine::AudioManager>();
    if (!ExitSound.empty()) audio.PlayAttached(ExitSound, transform(), ExitSoundVolume);
    before->ActiveController = true;
    if (Controller::TopDownController* own = downController.Get()) {
        own->ActiveController = false;
        // Cleared so that the parked vehicle does not keep the movement state of its last driven
        // frame.
        own->isMove = own->isRun = own->isWalk = false;
    }
    if (auto* game = Manager::GameManager::Instance) game->Player = &driver;
    if (auto* camera = Controller::TopDownCamaraController::instance) camera->Target = &driver;
    gameObject().SetLayer(parkedLayer_);
    // The driver is moved before being activated, so a hidden one reappears at the exit and not
    // where it boarded.
    driver.transform().SetPosition(ExitPoint(driver));
    driver.SetActive(true);
    Ai::QAIBase::RetargetAll(scene(), gameObject(), driver);
    // From here Driven returns false and another ExitVehicle does nothing.
    BeforeController = nullptr;
    // Update returns early once the controller is inactive, so the running sounds and the dust
    // have to be stopped here.
    CloseAllSpund();
    if (engine::ParticleSystem* dust = DrivableRoadEffect.Get(); dust && dust->isPlaying()) dust->Stop();
    if (Ui::TDAutoShooterUi* panel = AutoShooterPanel()) panel->UpdateWeapon();
}

void DrivableVehicle::Death() {
    // This comes first because the driver must have control, layer and position back before the
    // vehicle is deactivated. It does nothing for an empty vehicle.
    ExitVehicle();
    if (!VehicleDeadEffectPool.empty()) {
        Manager::PoolManager* pools = Manager::PoolManager::Instace;
        if (engine::ObjectPool* pool = pools ? pools->GetPoolgByName(VehicleDeadEffectPool) : nullptr) {
            engine::GameObject* effect =
                pool->Spawn(transform().position() + EffectOffest, engine::Quaternion::Identity(), &pool->transform());
            if (effect) {
                effect->transform().SetEulerAngles({-90, 0, 0});
                // A delay of -1 starts no hide timer, so the effect stays until something else
                // hides it.
                if (auto* clean = effect->GetComponent<VFX::AutoCleanVFX>()) clean->StartVFX(EffectScale, -1);
            }
        }
        CloseAllSpund();
    }
    if (!DestorySound.empty())
        scene().Service<engine::AudioManager>().PlayAt(DestorySound, transform().position(), DestorydVolume);
    if (Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance) {
        if (Ui::EnterUi* panel = vehicles->EnterPanel()) panel->DrivableDestory();
        // The manager may already point at another vehicle, and that entry must survive.
        if (vehicles->CurTrigerDrivableVehicle == this) vehicles->CurTrigerDrivableVehicle = nullptr;
    }
    gameObject().SetActive(false);
}

void DrivableVehicle::CloseAllSpund() {
    auto& audio = scene().Service<engine::AudioManager>();
    if (!IdleSound.empty()) audio.StopAll(IdleSound);
    if (!RoadSound.empty()) audio.StopAll(RoadSound);
    if (!DrivingSound.empty()) audio.StopAll(DrivingSound);
}

// Asked for on every frame, each group keeps one voice: a sound already playing is left to play.
void DrivableVehicle::PlayOnce(const std::string& group, float volume) {
    if (group.empty()) return;
    auto& audio = scene().Service<engine::AudioManager>();
    if (!audio.IsPlaying(group)) audio.PlayAttached(group, transform(), volume);
}

void DrivableVehicle::Update() {
    const Controller::TopDownController* own = downController.Get();
    // The active flag doubles as the sign of being driven: EnterVehicle sets it and ExitVehicle
    // clears it, so a parked vehicle adds no driven time.
    if (!own || !own->ActiveController) return;
    if (Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance)
        vehicles->secondsDriven += engine::Time::DeltaTime();
    auto& audio = scene().Service<engine::AudioManager>();
    engine::ParticleSystem* dust = DrivableRoadEffect.Get();
    // Each branch runs every frame, stopping the other state's sounds and keeping its own going.
    // The isPlaying checks stop the dust from being restarted each frame.
    if (own->isMove) {
        if (dust && !dust->isPlaying()) dust->Play();
        if (!IdleSound.empty()) audio.StopAll(IdleSound);
        PlayOnce(RoadSound, RoadSoundVolume);
        PlayOnce(DrivingSound, DrivingSoundVolume);
    } else {
        if (dust && dust->isPlaying()) dust->Stop();
        PlayOnce(IdleSound, IdleSoundVolume);
        if (!RoadSound.empty()) audio.StopAll(RoadSound);
        if (!DrivingSound.empty()) audio.StopAll(DrivingSound);
    }
}

} // namespace Quarn::Vehicle
