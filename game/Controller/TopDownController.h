#pragma once
#include "engine/core/Layers.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Controller/CharacterMotor.h"

#include <string>

namespace engine {
class Animator;
class LineRenderer;
} // namespace engine
namespace Quarn::Footstep {
class Footstep;
}
namespace Quarn::Inventory {
class QInventory;
}
namespace Quarn::CanInteractive {
class CanInteractive;
}
namespace Quarn::Ui {
class InteractivrUI;
}

namespace Quarn::Controller {

class TopDownShooter;
class EquipController;

// Moves a character over the ground from the move stick: walking, running and aiming from the input,
// a ground ray, the stick turned by the camera's heading, a character capsule, a constant fall off
// ledges, the body turned toward travel, and the animation parameters.
//
// From CharacterMotor: ActiveController (input and motion only while on), RunSpeed (lowered by the
// vitals while limping), isMove, isWalk, isRun, isDead (set by the vitals) and the capsule.
class TopDownController : public CharacterMotor {
public:
    TopDownController() = default;

    float WalkSpeed = 0;
    float smoothTime = 0.3f;
    float RotateSpeed = 0;
    bool OpenGravity = false;
    bool OpenGroundCheck = false;
    bool OpenShowRay = false;
    float GravitySpeed = 0;
    engine::LayerMask GroundLayer;
    // Origin of the ground ray; this object when unset.
    engine::Ref<engine::Transform> GroundCheckPointer;
    engine::Vector3 GroundCheckOffest;
    float GroundCheckDistance = 0;
    // Tilt of the move direction on slopes, degrees.
    float SlopeAngle = 0;
    float CurSlopeAngle = 0;

    bool isGround = false;
    bool isAim = false;
    // On while the hit reaction plays: the body does not turn.
    bool isBeAttack = false;
    bool isSlope = false;
    // On while the fire animation plays: "Aim" and "WeanponId" are left alone.
    bool BlockUpdateAim = false;

    // Smoothed speed, for the animation only; the motion uses TargetSpeed.
    float CurSpeed = 0;
    float TargetSpeed = 0;
    engine::Vector3 InitDirection;
    // The world move direction in the character's own frame.
    engine::Vector3 StrafeDirection;
    engine::Ref<Footstep::Footstep> footstep;
    float yVelocity = 0;
    engine::Vector3 DirectionInput;
    engine::Vector3 MoveDirection;
    engine::Ref<TopDownShooter> topDownShooter;
    engine::Ref<engine::Animator> animator;
    engine::RaycastHit GroundRaycastHit;
    engine::Ref<Inventory::QInventory> qInventory;
    engine::Ref<EquipController> equipController;

    // The interactable whose trigger the character stands in; set and cleared by that trigger.
    engine::Ref<CanInteractive::CanInteractive> CurrentInteractiveObj;
    int InteractiveState = 0;
    // The interaction screen; the first one among the character's children when unset.
    engine::Ref<Ui::InteractivrUI> interactivrUI;

    void UpdateAnimator();

    // The interact button: acts on the current interactable at once or starts its timed interaction.
    void Interactive();
    // Called back by the interaction screen.
    void StartCurInteractive();
    void CompleteCurInteractive();
    void StopCurInteractive();
    // Animation events of the interaction animation.
    void StartInteractiveEvent();
    void EndStartInteractiveEvent();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void ReadInput();
    void CheckGround();
    void UpdateDirection();
    void Move(float dt);
    void Rotate(float dt);
    // The ground ray as a debug line while OpenShowRay is on.
    void ShowGroundRay(engine::Vector3 origin);
    void AwakeInteraction();
    // The result of the current interactable's type; `pressed` when it comes straight from the button.
    void DeliverInteractive(CanInteractive::CanInteractive& target, bool pressed);
    void PlayInteractionSound();
    void StopInteractionSound();

    engine::Ref<engine::LineRenderer> groundRay_;
    // The interaction sound playing; stopped even when its interactable is no longer current.
    std::string interactionSound_;
};

} // namespace Quarn::Controller
