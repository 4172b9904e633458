/*
 * Turns the shared input's stick and flags into motion, facing and animation once per frame.
 * Update runs its steps in a fixed order, because each leaves results in members that later ones
 * read: flags, ground ray, directions, motion, fall, turn, animator. The ground ray decides both
 * whether the move direction is tilted and whether the fall applies. While aiming, turning the
 * body is left to TopDownShooter.
 */
#include "game/Controller/TopDownController.h"
#include "game/Other/GroundRayLine.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CharacterController.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Footstep/Footstep.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/Gun.h"
#include "game/TopDownInput/TopDownInput.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Controller {

void TopDownController::Awake() {
    // References assigned beforehand win; only the unset ones are looked up on this object.
    if (!characterController) characterController = GetComponent<engine::CharacterController>();
    if (!topDownShooter) topDownShooter = GetComponent<TopDownShooter>();
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!footstep) footstep = GetComponent<Footstep::Footstep>();
    if (!qInventory) qInventory = GetComponent<Inventory::QInventory>();
    if (!equipController) equipController = GetComponent<EquipController>();
    AwakeInteraction();
}

void TopDownController::Update() {
    if (isDead || !ActiveController) return;
    const float dt = engine::Time::DeltaTime();
    ReadInput();
    if (OpenGroundCheck) CheckGround();
    UpdateDirection();
    Move(dt);
    // With OpenGroundCheck off, Update does not refresh isGround, so the fall follows whatever
    // value it holds, false from the start.
    if (OpenGravity && !isGround)
        if (engine::CharacterController* capsule = characterController.Get())
            capsule->Move(engine::Vector3::Down() * GravitySpeed * dt);
    Rotate(dt);
    UpdateAnimator();
}

void TopDownController::ReadInput() {
    const TopDownInput::TopDownInput* input = TopDownInput::TopDownInput::instance;
    if (!input) {
        // Clearing the flags makes a character without an input object stop instead of repeating
        // its last command.
        isMove = isAim = isRun = isWalk = false;
        return;
    }
    // Dead zone: a stick at (0.06, 0.06) has a length of about 0.085 and counts as at rest.
    isMove = input->MoveDirection.Magnitude() >= 0.1f;
    isAim = input->isAim;
    isRun = isAim ? false : input->isRun;
    isWalk = input->isWalk;
}

void TopDownController::CheckGround() {
    const engine::Vector3 origin =
        (GroundCheckPointer ? GroundCheckPointer->position() : transform().position()) + GroundCheckOffest;
    auto& world = scene().Service<engine::PhysicsWorld>();
    if (world.Raycast(origin, engine::Vector3::Down(), GroundRaycastHit, GroundCheckDistance, GroundLayer)) {
        const engine::Vector3 up = engine::Vector3::Up();
        // A normal of zero length has no angle to measure; the product of lengths catches it and
        // the ground counts as flat.
        const double lengths = static_cast<double>(GroundRaycastHit.normal.Magnitude()) * up.Magnitude();
        const float angle = lengths < 1e-15 ? 0 : engine::Vector3::Angle(GroundRaycastHit.normal, up);
        isSlope = angle > 0;
        CurSlopeAngle = isSlope ? angle : 0;
        if (Footstep::Footstep* steps = footstep.Get()) steps->raycastHit = GroundRaycastHit;
        isGround = true;
    } else {
        isGround = false;
    }
    ShowGroundRay(origin);
}

void TopDownController::ShowGroundRay(engine::Vector3 origin) {
    Other::ShowGroundRayLine(*this, groundRay_, OpenShowRay, origin, GroundCheckDistance, isGround);
}

void TopDownController::UpdateDirection() {
    const TopDownInput::TopDownInput* input = TopDownInput::TopDownInput::instance;
    const engine::Vector2 stick = input ? input->MoveDirection : engine::Vector2{};
    // Normalizing drops how far the stick is pushed: (0.3, 0.4) becomes (0.6, 0, 0.8), the same as
    // a full push that way. Speed comes from the flags alone.
    InitDirection = engine::Vector3{stick.x, 0, stick.y}.Normalized();
    const TopDownCamaraController* camera = TopDownCamaraController::instance;
    const float heading = camera ? camera->Heading() : 0;
    DirectionInput = engine::Quaternion::AngleAxis(heading, engine::Vector3::Up()) * InitDirection;
    MoveDirection = isSlope ? engine::Quaternion::AngleAxis(SlopeAngle, transform().right()) * DirectionInput
                            : DirectionInput;
    // Takes the body's own yaw back out of the world direction. When the body already faces its
    // travel, the result is (0, 0, 1), straight ahead, whatever the heading.
    StrafeDirection =
        engine::Quaternion::AngleAxis(-transform().eulerAngles().y, engine::Vector3::Up()) * DirectionInput;
}

void TopDownController::Move(float dt) {
    if (!isMove) {
        TargetSpeed = 0;
    } else if (isWalk && !isAim) {
        // Tested before running, so walking wins when both flags are on. Aiming skips this branch
        // and takes its own pace below.
        TargetSpeed = WalkSpeed;
    } else if (isRun || isAim) {
        if (isAim) {
            const TopDownShooter* shooter = topDownShooter.Get();
            TargetSpeed = shooter ? shooter->AimWalkSpeed : WalkSpeed;
        } else {
            // An exhausted runner stands still until the input changes to walking.
            const QCharacterController* vitals = GetComponent<QCharacterController>();
            TargetSpeed = vitals && vitals->CurStamina == 0 ? 0 : RunSpeed;
        }
    }
    // yVelocity is SmoothDamp's running state and must survive between frames. On release the
    // capsule halts at once while CurSpeed eases down to 0, so the animation settles gradually.
    CurSpeed = engine::Mathf::SmoothDamp(CurSpeed, TargetSpeed, yVelocity, smoothTime, dt);
    if (engine::CharacterController* capsule = characterController.Get())
        capsule->Move(MoveDirection * TargetSpeed * dt);
}

void TopDownController::Rotate(float dt) {
    // While aiming, TopDownShooter turns the body toward the aim, and a second turn here would
    // pull against it. The isMove test also keeps a centred stick from reaching LookRotation.
    if (!isMove || isAim || isBeAttack) return;
    const engine::Quaternion toward = engine::Quaternion::LookRotation(DirectionInput, engine::Vector3::Up());
    // The factor is the share of the remaining turn made this frame: RotateSpeed 10 at 0.02 s
    // gives 0.2, while at 0.2 s it would be 2 and is capped at 1, landing exactly on the
    // direction.
    transform().SetRotation(
        engine::Quaternion::Slerp(transform().rotation(), toward, std::min(1.0f, RotateSpeed * dt)));
}

void TopDownController::UpdateAnimator() {
    engine::Animator* anim = animator.Get();
    if (!anim) return;
    anim->SetFloat("Speed", CurSpeed);
    anim->SetBool("isWalk", isWalk);
    anim->SetBool("isRun", isRun);
    anim->SetBool("isMove", isMove);
    anim->SetBool("isGround", isGround);
    const EquipController* equip = equipController.Get();
    if (!equip) return;
    const Item::Gun* gun = equip->EquipedGun.Get();
    if (!BlockUpdateAim && gun) {
        anim->SetBool("Aim", isAim);
        anim->SetFloat("WeanponId", gun->weaponDB ? gun->weaponDB->WeaponID : 0);
    }
    // Outside aiming the strafe parameters keep their last values.
    if (isAim && gun) {
        anim->SetFloat("InputX", StrafeDirection.x);
        anim->SetFloat("InputY", StrafeDirection.z);
    }
}

} // namespace Quarn::Controller
