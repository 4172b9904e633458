/*
 * Keeps the rig at the player's position with its own heading and applies zoom to the virtual
 * camera. Awake detaches the rig before setting the heading, Start looks up the player by tag, and
 * Update then copies the position only. Zoom requests, whether called directly or sent as
 * messages, end in AddFov, so their changes add up on the camera.
 */
#include "game/Camera/CameraManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instance.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace Quarn::Camera {

CameraManager::CameraManager() {
    engine::ClaimInstance(_Instance, this);
}

CameraManager::~CameraManager() {
    engine::ReleaseInstance(_Instance, this);
}

void CameraManager::Awake() {
    // The rig follows the player on its own, whatever it was built under.
    transform().SetParent(nullptr, true);
    SetCameraRotate(CameraRotateAugle);
}

void CameraManager::Start() {
    // Keeps the field of view found at start; it stays 0 when no camera is set.
    if (mainCamera) initFov = mainCamera->fieldOfView;
    Player = scene().FindWithTag("Player");
}

void CameraManager::Update() {
    if (Player) transform().SetPosition(Player->transform().position());
}

void CameraManager::SetCameraRotate(float augle) {
    transform().SetEulerAngles({0, augle, 0});
}

void CameraManager::AddFov(float degrees) {
    if (mainCamera) mainCamera->fieldOfView += degrees;
}

void CameraManager::ZoomIn() {
    AddFov(5);
}

void CameraManager::ZoomOut() {
    AddFov(-5);
}

void CameraManager::SetZomm(float zoom) {
    // A zoom of 50 adds 10 degrees, and -50 takes 10 away.
    AddFov(zoom / 5);
}

bool CameraManager::OnMessage(std::string_view name, const engine::MessageArg& arg) {
    // An int argument is converted; one that is neither float nor int counts as 0, which leaves
    // the zoom unchanged but turns the heading to 0.
    auto number = [&arg] {
        if (const float* f = std::get_if<float>(&arg)) return *f;
        if (const int* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
        return 0.0f;
    };
    if (name == "ZoomIn") {
        ZoomIn();
    } else if (name == "ZoomOut") {
        ZoomOut();
    } else if (name == "SetZomm") {
        SetZomm(number());
    } else if (name == "SetCameraRotate") {
        SetCameraRotate(number());
    } else {
        return false;
    }
    return true;
}

} // namespace Quarn::Camera
