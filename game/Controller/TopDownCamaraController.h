#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class VirtualCamera;
}

namespace Quarn::Controller {

// Owns the point the top-down camera follows: each frame it stands at the followed target plus an
// offset with a fixed heading. Movement and aiming turn the sticks by that heading, so pushing a stick
// up always goes away from the camera.
class TopDownCamaraController : public engine::Component {
public:
    static inline TopDownCamaraController* instance = nullptr;

    TopDownCamaraController();
    ~TopDownCamaraController() override;

    // Heading (yaw) of the follow point, and so of the camera, in degrees.
    float CameraAngle = 0;
    engine::Ref<engine::VirtualCamera> MainCamera;
    // Created under this object at start when unset.
    engine::Ref<engine::Transform> CameraFollowPointer;
    engine::Vector3 CameraFollowPointerOffest;
    engine::Ref<engine::GameObject> Target;

    // The heading of the follow point; 0 without one.
    float Heading() const;
    // Puts the follow point on the target with the camera's heading.
    void UpdateFollowPoint();

protected:
    void Start() override;
    void LateUpdate() override { UpdateFollowPoint(); }
};

} // namespace Quarn::Controller
