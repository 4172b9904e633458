/*
 * Orients an object in LateUpdate by making it look at a point beyond itself, away from the
 * camera.
 */
#include "game/Ui/UiLookAtCamera.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Quarn::Ui {

void UiLookAtCamera::LateUpdate() {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vector3 at = transform().position();
    const engine::Vector3 away = at - camera->transform().position();
    // Within 0.0001 units of the camera there is no usable direction, so the rotation stays.
    if (away.SqrMagnitude() < 1e-8f) return;
    transform().LookAt(at + away);
}

} // namespace Quarn::Ui
