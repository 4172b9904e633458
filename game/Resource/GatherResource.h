#pragma once
// A resource node in the world: a finite amount of one resource.
#include "engine/core/Component.h"
#include "game/Resource/ResourceManager.h"

namespace Quarn::Resource {

class GatherResource : public engine::Component {
public:
    Manager::ResourceManager::ResourceType resourceType = Manager::ResourceManager::ResourceType::Wood;
    float MaxResource = 100;
    float CurResource = 0;

    // Takes `GatherAmount` from the node; a request larger than what is left empties it and yields 0.
    float Gather(float GatherAmount);

protected:
    void Start() override;
};

} // namespace Quarn::Resource
