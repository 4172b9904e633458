/*
 * Keeps the camera's follow point on the target and publishes this object as the instance from
 * which movement and aiming read the heading. Start binds the virtual camera to the point and
 * places it once, so the camera has a valid pose before the first LateUpdate repeats the
 * placement.
 */
#include "game/Controller/TopDownCamaraController.h"

#include "engine/core/Instance.h"
#include "engine/core/Scene.h"
#include "engine/render/VirtualCamera.h"

namespace Quarn::Controller {

TopDownCamaraController::TopDownCamaraController() {
    engine::ClaimInstance(instance, this);
}

TopDownCamaraController::~TopDownCamaraController() {
    engine::ReleaseInstance(instance, this);
}

float TopDownCamaraController::Heading() const {
    const engine::Transform* point = CameraFollowPointer.Get();
    return point ? point->eulerAngles().y : 0;
}

void TopDownCamaraController::Start() {
    if (!CameraFollowPointer)
        CameraFollowPointer = &scene().CreateObject("CameraFollowPointer", &transform()).transform();
    if (engine::VirtualCamera* camera = MainCamera.Get()) {
        camera->SetFollow(CameraFollowPointer.Get());
        camera->SetLookAt(CameraFollowPointer.Get());
    }
    UpdateFollowPoint();
}

void TopDownCamaraController::UpdateFollowPoint() {
    engine::Transform* point = CameraFollowPointer.Get();
    if (!point) return;
    point->SetRotation(engine::Quaternion::Euler(0, CameraAngle, 0));
    // Without a target the point keeps its last position but still takes the heading.
    if (engine::GameObject* target = Target.Get())
        point->SetPosition(target->transform().position() + CameraFollowPointerOffest);
}

} // namespace Quarn::Controller
