#pragma once
#include "engine/core/Component.h"
#include "engine/render/VirtualCamera.h"

namespace Quarn::Camera {

// The camera rig: a second rig that stands at the player's position with a fixed heading, and the
// owner of the virtual camera's field of view (zoom buttons and the pinch go through it).
class CameraManager : public engine::Component {
public:
    static inline CameraManager* _Instance = nullptr;

    CameraManager();
    ~CameraManager() override;

    float CameraRotateAugle = 0; // degrees
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::VirtualCamera> mainCamera;
    float initFov = 0;

    void SetCameraRotate(float augle);
    // The view widens by 5 degrees.
    void ZoomIn();
    void ZoomOut();
    // The field of view grows by a fifth of `zoom`; it is not clamped.
    void SetZomm(float zoom);

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void AddFov(float degrees);
};

} // namespace Quarn::Camera
