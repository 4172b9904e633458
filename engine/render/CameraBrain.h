#pragma once
// Drives the main camera. Every frame after LateUpdate (so that followed objects have finished moving)
// the brain picks the live virtual camera, lets it follow and aim, and puts the scene's main camera
// (Camera::Main(), when it belongs to this scene) on that pose, displaced by the scene's camera
// impulses, with the virtual camera's field of view. Without a live virtual camera the main camera is
// left where it is.
#include "engine/core/Scene.h"

#include <cstdint>
#include <vector>

namespace engine {

class VirtualCamera;

class CameraBrain : public SceneService {
public:
    explicit CameraBrain(Scene& scene) : scene_(scene) {}

    // Highest priority; among equals, the one enabled last. Null when none is enabled.
    VirtualCamera* LiveCamera() const;

    void Register(VirtualCamera& camera);
    void Unregister(VirtualCamera& camera);

    void AfterLateUpdate(float dt) override;

private:
    struct Entry {
        VirtualCamera* camera;
        uint64_t order;
    };
    Scene& scene_;
    std::vector<Entry> cameras_;
    uint64_t nextOrder_ = 0;
    VirtualCamera* lastLive_ = nullptr;
};

} // namespace engine
