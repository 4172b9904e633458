/*
 * Registers a camera with the scene's brain while it is enabled and works out its pose when
 * UpdateCameraState is called. Position is settled first, by snapping or damping, and the aim is
 * then taken from that new position. Both go to the camera's own transform in one call at the end.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/core/Scene.h"
#include "engine/render/CameraBrain.h"

#include <cmath>

namespace engine {

bool VirtualCamera::IsLive() const {
    const CameraBrain* brain = scene().FindService<CameraBrain>();
    return brain && brain->LiveCamera() == this;
}

void VirtualCamera::OnEnable() {
    snap_ = true;
    scene().Service<CameraBrain>().Register(*this);
}

void VirtualCamera::OnDisable() {
    if (CameraBrain* brain = scene().FindService<CameraBrain>()) brain->Unregister(*this);
}

void VirtualCamera::UpdateCameraState(float dt) {
    Transform& self = transform();
    Vector3 position = self.position();
    if (Transform* target = follow()) {
        Vector3 offset = followOffset;
        if (offsetFollowsHeading) offset = Quaternion::Euler(0, target->eulerAngles().y, 0) * offset;
        Vector3 desired = target->position() + offset;
        // Clearing the velocity keeps speed from an earlier chase out of later damping.
        if (snap_ || damping <= 0) {
            position = desired;
            velocity_ = Vector3::Zero();
        } else if (dt > 0) {
            position = Vector3::SmoothDamp(position, desired, velocity_, damping, dt);
        }
    }
    // Cleared even with no follow target, so one set later is approached with damping.
    snap_ = false;

    Quaternion rotation = self.rotation();
    if (Transform* aim = lookAt()) {
        Vector3 dir = aim->position() - position;
        // A target at the camera's own spot gives no direction, so the rotation stays.
        if (dir.SqrMagnitude() > 1e-10f) {
            Vector3 d = dir.Normalized();
            // Straight down, world up gives no roll: take the follow target's heading as the screen's up.
            Vector3 up = Vector3::Up();
            if (std::fabs(Vector3::Dot(d, up)) > 0.9999f)
                up = follow() ? Quaternion::Euler(0, follow()->eulerAngles().y, 0) * Vector3::Forward()
                              : Vector3::Forward();
            rotation = Quaternion::LookRotation(d, up);
        }
    }
    self.SetPositionAndRotation(position, rotation);
}

} // namespace engine
