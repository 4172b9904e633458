/*
 * Chooses one virtual camera per frame, advances only that one, and copies its pose and lens to
 * the main camera. Candidates enter and leave through Register and Unregister. The list holds raw
 * pointers it does not own, so a camera must be unregistered before it is destroyed.
 */
#include "engine/render/CameraBrain.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraImpulse.h"
#include "engine/render/VirtualCamera.h"

#include <algorithm>

namespace engine {

VirtualCamera* CameraBrain::LiveCamera() const {
    const Entry* best = nullptr;
    for (const Entry& e : cameras_)
        if (!best || e.camera->priority > best->camera->priority ||
            (e.camera->priority == best->camera->priority && e.order > best->order))
            best = &e;
    return best ? best->camera : nullptr;
}

void CameraBrain::Register(VirtualCamera& camera) {
    // Registering again replaces the old entry and takes a newer order, so the camera then wins
    // ties. It also clears lastLive_ if this camera was live, which makes it snap again.
    Unregister(camera);
    cameras_.push_back({&camera, nextOrder_++});
}

void CameraBrain::Unregister(VirtualCamera& camera) {
    std::erase_if(cameras_, [&](const Entry& e) { return e.camera == &camera; });
    if (lastLive_ == &camera) lastLive_ = nullptr;
}

void CameraBrain::AfterLateUpdate(float dt) {
    VirtualCamera* live = LiveCamera();
    if (!live) return;
    // The brain does not update idle cameras, so a newly live one snaps before its first update.
    if (live != lastLive_) live->SnapToTarget();
    lastLive_ = live;
    live->UpdateCameraState(dt);

    Camera* main = Camera::Main();
    if (!main || &main->scene() != &scene_) return;
    Vector3 shake;
    if (const CameraImpulses* impulses = scene_.FindService<CameraImpulses>())
        shake = impulses->Displacement();
    const Transform& pose = live->transform();
    main->transform().SetPositionAndRotation(pose.position() + shake, pose.rotation());
    // Zooming leaves the rig's field of view unbounded; the lens keeps to one that projects.
    main->fieldOfView = std::clamp(live->fieldOfView, 1.0f, 179.0f);
}

} // namespace engine
