#pragma once
#include "engine/core/Component.h"

#include <memory>

namespace engine {
class Material;
}

namespace Quarn::SeeThrough {

class SeeThroughParent;

// On the player: keeps the building it is in cut just above the storey it stands on (storeys are
// 3 units apart).
class PlayerSeeThrough : public engine::Component {
public:
    std::shared_ptr<engine::Material> SeeThroughMaterial;
    engine::Ref<SeeThroughParent> CurSeeThroughParent;
    float OffestY = 0.5f;
    float CurSeeThroughHeight = 0;

    void UpdateHeight();

protected:
    void Update() override { UpdateHeight(); }
};

} // namespace Quarn::SeeThrough
