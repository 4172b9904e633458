#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Layers.h"
#include "engine/math/Vector.h"

#include <string>

namespace engine {
class Animator;
class CameraImpulseSource;
} // namespace engine
namespace Quarn::TopDownInput {
class AimMobile;
}
namespace Quarn::Ui {
class ShootHelper;
}

namespace Quarn::Controller {

class TopDownController;
class EquipController;

// The aim stick turned into aiming and shooting with the equipped gun: the character turns toward the
// aim, a target point moves in front of it, the aiming guide shows and, in firing mode, narrows; fire
// requests shoot, shake the camera and play the fire animation. Reloads are paced by the reload
// animation's events.
class TopDownShooter : public engine::Component {
public:
    engine::LayerMask AttackLayer;
    // The aim target point: this high above the character and this far in front of it.
    float RayHeight = 1;
    float RayDistance = 10;
    float AimRotateSpeed = 0;
    float AimWalkSpeed = 0;
    // Seconds over which the guide narrows from the start to the end spread (full cone angles).
    float LockTime = 1;
    float StartBulletSpread = 0;
    float EndBulletSpread = 0;
    // The guide of firing mode; its current angle is the scatter.
    engine::Ref<Ui::ShootHelper> shootHelper;
    engine::Ref<TopDownInput::AimMobile> Aimui;
    // The guide shown while aiming before firing mode.
    engine::Ref<Ui::ShootHelper> ShowAimui;
    engine::EventHook<> ReloadEvent, FireEvent;
    engine::Vector3 AimDirectionInput;
    engine::Ref<TopDownController> topDownController;
    engine::Ref<engine::Animator> animator;
    engine::Ref<EquipController> equipController;
    // Created at start when unset.
    engine::Ref<engine::GameObject> AimTarget;
    bool CanStartShootHelper = true;
    bool Drawed = false;
    bool Holstered = true;
    // On between the reload animation's start and end events.
    bool Reloading = false;
    engine::Ref<engine::CameraImpulseSource> impulseSource;

    // Wired to the reload button.
    void Reload();
    void StartReloadAnimationEvent();
    void EndReloadAnimationEvent();
    void PlayMagOutSoundAnimationEvent();
    void PlayMagINSoundAnimationEvent();
    void PlayCockingSoundAnimationEvent();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void Update() override;

private:
    bool Aiming() const;
    bool TryFire();
    void PlayGunSound(const std::string& group);
};

} // namespace Quarn::Controller
