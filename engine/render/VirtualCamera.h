#pragma once
// A virtual camera: a wish for where the main camera should be. It follows one transform at a body
// offset and aims at another; the camera brain (CameraBrain.h) picks the live one each frame and puts
// the main camera on its pose and field of view.
//
// Body: the camera stands at the follow target's position plus `followOffset`. With
// `offsetFollowsHeading` the offset turns with the target's heading (its yaw, not its pitch or roll),
// so a top-down view stays behind whichever way the target faces; otherwise it is in world axes.
// `damping` is the time in seconds the body takes to catch up with a moving target (0: locked to it).
// Aim: with a look-at target the camera turns to face it; without one it keeps its own rotation.
// Live: the enabled virtual camera of the scene with the highest `priority`; among equals the one
// enabled last. A camera that becomes live starts exactly on its target (no damping from afar).
// The virtual camera's own transform is moved to the pose it computes.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class VirtualCamera : public Component {
public:
    int priority = 10;
    float fieldOfView = 60.0f; // vertical, degrees
    Vector3 followOffset{0, 18, -10};
    bool offsetFollowsHeading = true;
    float damping = 0.0f;

    Transform* follow() const { return follow_.Get(); }
    void SetFollow(Transform* target) { follow_ = target; }
    Transform* lookAt() const { return lookAt_.Get(); }
    void SetLookAt(Transform* target) { lookAt_ = target; }

    bool IsLive() const;
    // The next update places the camera on its target at once.
    void SnapToTarget() { snap_ = true; }
    // Moves toward the target and aims; the camera brain calls it for the live camera, after LateUpdate.
    void UpdateCameraState(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Transform> follow_;
    Ref<Transform> lookAt_;
    Vector3 velocity_;
    bool snap_ = true;
};

} // namespace engine
