#pragma once
#include "engine/core/Component.h"

#include <string>

namespace Quarn::Manager {

// Names of the scene tags that mark colliders of each surface.
class TagLayerManager : public engine::Component {
public:
    std::string WoodTag;
    std::string DirtTag;
    std::string ConcreteTag;
    std::string BrickTag;
    std::string MetalTag;
    std::string RockTag;
    std::string BloodTag;
    std::string WaterTag;
    std::string GrassTag;
};

} // namespace Quarn::Manager
