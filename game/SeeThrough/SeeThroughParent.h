#pragma once
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace engine {
class Material;
class MeshRenderer;
} // namespace engine

namespace Quarn::SeeThrough {

// A building whose storeys above the player are cut away while the player is inside its trigger
// volume. "_Height" is the cut's height in the world; 20 leaves every storey standing.
class SeeThroughParent : public engine::Component {
public:
    static constexpr float kUncut = 20;

    std::vector<engine::Ref<engine::MeshRenderer>> Renderers;
    std::vector<std::shared_ptr<engine::Material>> materials;

    void EnterSeeThrough(float Height);
    void ExitSeeThrough();

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Start() override;
};

} // namespace Quarn::SeeThrough
