#pragma once
// On the camera: whatever stands between the camera and the player is lowered smoothly, and comes
// back when the way is clear. Works on see-through materials, whose "_Height" (0 or below) lowers an
// object from its top by that much.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"

#include <vector>

namespace engine {
class Collider;
class GameObject;
class Material;
class MeshRenderer;
} // namespace engine

class CameraSeeThrough : public engine::Component {
public:
    engine::LayerMask layerMask;
    float SeeThroughSmooth = 1;
    bool OpenSeeThrough = true;
    std::vector<engine::Ref<engine::Collider>> ChangeedMats;
    std::vector<engine::Collider*> curMats;

    void CameraRay();
    bool HaveChange(const engine::Collider* collider) const;

protected:
    void Start() override;
    void Update() override;

private:
    // The see-through materials of an occluder: those of the renderers on its object and below it that
    // carry "_Height", in that order (into cut_, which it returns).
    const std::vector<engine::Material*>& CutMaterials(const engine::Collider& collider);

    std::vector<engine::MeshRenderer*> renderers_;
    std::vector<engine::Material*> cut_;
    engine::RaycastHit raycastHit;
    engine::Ref<engine::GameObject> Player;
    float f = 0;
    float f2 = 0;
    float fVelocity = 0;
};
