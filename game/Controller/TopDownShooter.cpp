/*
 * Turns the aim stick and fire requests into body rotation, a target point, aiming guides, gun
 * sounds and shots. Each Update either runs the aiming branch or undoes it, then handles a pending
 * fire request. Reloading runs in a loop through the animator: Reload asks the gun and sets the
 * trigger, and the animation's events return through OnMessage to raise and clear Reloading,
 * during which both firing and a new reload are refused.
 */
#include "game/Controller/TopDownShooter.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Time.h"
#include "engine/render/CameraImpulse.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownController.h"
#include "game/Item/Gun.h"
#include "game/Item/WeaponHandEquip.h"
#include "game/TopDownInput/AimMobile.h"
#include "game/TopDownInput/TopDownInput.h"
#include "game/Ui/ShootHelper.h"

#include <algorithm>

namespace Quarn::Controller {

namespace {
// Looked up anew on each call, so a weapon switch takes effect at once. Null when either the
// controller or its gun is missing.
Item::Gun* GunOf(const engine::Ref<EquipController>& equip) {
    const EquipController* e = equip.Get();
    return e ? e->EquipedGun.Get() : nullptr;
}
} // namespace

void TopDownShooter::Start() {
    if (!topDownController) topDownController = GetComponent<TopDownController>();
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!equipController) equipController = GetComponent<EquipController>();
    if (!impulseSource) impulseSource = GetComponent<engine::CameraImpulseSource>();
    if (!AimTarget) AimTarget = &scene().CreateObject("AimTarget");
    // The HUD's aim stick, when the scene did not name one.
    if (!Aimui) Aimui = scene().FindObjectOfType<TopDownInput::AimMobile>(true);
}

// True only with a gun in hand, which is why the aiming branch of Update uses the gun without
// testing it.
bool TopDownShooter::Aiming() const {
    const TopDownController* controller = topDownController.Get();
    return controller && controller->isAim && GunOf(equipController);
}

void TopDownShooter::PlayGunSound(const std::string& group) {
    scene().Service<engine::AudioManager>().Play(group, 1);
}

void TopDownShooter::Update() {
    const float dt = engine::Time::DeltaTime();
    TopDownInput::TopDownInput* input = TopDownInput::TopDownInput::instance;
    Item::Gun* gun = GunOf(equipController);
    const bool aiming = Aiming();

    if (aiming) {
        const engine::Vector2 stick = input ? input->AimDirection : engine::Vector2{};
        const TopDownCamaraController* camera = TopDownCamaraController::instance;
        // Turned by the camera's heading just like the move stick, so both sticks agree on which
        // way is up.
        AimDirectionInput =
            engine::Quaternion::AngleAxis(camera ? camera->Heading() : 0, engine::Vector3::Up()) *
            engine::Vector3{stick.x, 0, stick.y}.Normalized();

        // Drawed and Holstered work as a pair of latches: the draw sound plays once on entering
        // aim and the holster sound once on leaving it. Holstered starts true, so nothing sounds
        // before the first aim.
        if (!Drawed) {
            PlayGunSound(gun->DrawSound);
            Drawed = true;
            Holstered = false;
        }
        // Until the stick enters firing mode, the first guide is shown on each aiming frame. The
        // switch then closes this latch, so StartAim runs once per aim rather than every frame;
        // leaving aim opens it again.
        if (CanStartShootHelper) {
            if (Ui::ShootHelper* show = ShowAimui.Get()) show->ShowAim();
            const TopDownInput::AimMobile* stick = Aimui.Get();
            if (stick && stick->ShooterMode) {
                if (Ui::ShootHelper* show = ShowAimui.Get()) show->gameObject().SetActive(false);
                if (Ui::ShootHelper* helper = shootHelper.Get()) helper->StartAim();
                CanStartShootHelper = false;
            }
        }
        // A centred stick gives no direction to turn to.
        if (AimDirectionInput.SqrMagnitude() > 0) {
            const auto toward = engine::Quaternion::LookRotation(AimDirectionInput, engine::Vector3::Up());
            transform().SetRotation(engine::Quaternion::Slerp(transform().rotation(), toward,
                                                              std::min(1.0f, AimRotateSpeed * dt)));
        }
        // Placed along the body's present facing, not the stick, so the point trails while the
        // body is still turning. With the default height and distance, a character at the origin
        // facing +z gets (0, 1, 10).
        if (engine::GameObject* target = AimTarget.Get())
            target->transform().SetPosition(transform().position() + engine::Vector3{0, RayHeight, 0} +
                                            transform().forward() * RayDistance);
    } else {
        // This branch runs on every frame without aiming, so EndAim has to bear repeated calls.
        if (Ui::ShootHelper* helper = shootHelper.Get()) helper->EndAim();
        if (Ui::ShootHelper* show = ShowAimui.Get()) show->EndAim();
        CanStartShootHelper = true;
        Drawed = false;
        if (!Holstered) {
            // Losing the gun also ends aiming; there is then no sound to play, but the latch still
            // closes.
            if (gun) PlayGunSound(gun->HolsterSound);
            Holstered = true;
        }
    }

    bool fired = false;
    if (input && input->Fire) {
        // Not aiming: the request waits for the first aiming frame.
        if (!aiming) return;
        fired = TryFire();
        if (fired)
            if (engine::CameraImpulseSource* impulse = impulseSource.Get()) impulse->GenerateImpulse();
        // The request is used up whether or not a shot came out, so one made during a reload is
        // dropped instead of firing when the reload ends.
        input->Fire = false;
    }
    if (engine::Animator* anim = animator.Get()) anim->SetBool("Fire", fired);
}

// The gun has the last word: its Fire may refuse, and only a successful shot raises FireEvent and
// lets Update shake the camera.
bool TopDownShooter::TryFire() {
    if (Reloading) return false;
    Item::Gun* gun = GunOf(equipController);
    if (!gun || !gun->Fire(AimTarget.Get(), shootHelper.Get(), AttackLayer)) return false;
    FireEvent.Invoke();
    return true;
}

// Reloading is not raised here but by the animation's start event. The animation must carry the
// end event too, or firing stays blocked.
void TopDownShooter::Reload() {
    Item::Gun* gun = GunOf(equipController);
    if (Reloading || !gun || !gun->Reload()) return;
    if (engine::Animator* anim = animator.Get()) anim->SetTrigger("Reload");
    ReloadEvent.Invoke();
}

void TopDownShooter::StartReloadAnimationEvent() {
    Reloading = true;
    const TopDownController* controller = topDownController.Get();
    if (controller && controller->isAim) return;
    const EquipController* equip = equipController.Get();
    Item::Gun* gun = GunOf(equipController);
    // equip needs no test of its own: GunOf returns a gun only when the controller exists.
    if (gun && gun->weaponDB && equip->WeaponHandEquip)
        equip->WeaponHandEquip->ShowWeapon(gun->weaponDB->ItemID);
}

void TopDownShooter::EndReloadAnimationEvent() {
    // Cleared before the early return, so a reload that ends while aiming also frees the gun to
    // fire.
    Reloading = false;
    const TopDownController* controller = topDownController.Get();
    if (controller && controller->isAim) return;
    const EquipController* equip = equipController.Get();
    Item::Gun* gun = GunOf(equipController);
    if (gun && gun->weaponDB && equip->WeaponHandEquip)
        equip->WeaponHandEquip->HideWeapon(gun->weaponDB->ItemID);
}

// This and the two sound events below read the gun equipped when the event arrives, and stay
// silent without one.
void TopDownShooter::PlayMagOutSoundAnimationEvent() {
    if (Item::Gun* gun = GunOf(equipController)) PlayGunSound(gun->MagOutSound);
}

void TopDownShooter::PlayMagINSoundAnimationEvent() {
    if (Item::Gun* gun = GunOf(equipController)) PlayGunSound(gun->MagINSound);
}

void TopDownShooter::PlayCockingSoundAnimationEvent() {
    if (Item::Gun* gun = GunOf(equipController)) PlayGunSound(gun->CockingSound);
}

bool TopDownShooter::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "Reload")
        Reload();
    else if (name == "StartReloadAnimationEvent")
        StartReloadAnimationEvent();
    else if (name == "EndReloadAnimationEvent")
        EndReloadAnimationEvent();
    else if (name == "PlayMagOutSoundAnimationEvent")
        PlayMagOutSoundAnimationEvent();
    else if (name == "PlayMagINSoundAnimationEvent")
        PlayMagINSoundAnimationEvent();
    else if (name == "PlayCockingSoundAnimationEvent")
        PlayCockingSoundAnimationEvent();
    else
        return false;
    return true;
}

} // namespace Quarn::Controller
