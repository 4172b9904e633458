#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Collider;
}

namespace Quarn::Ai {

// A plain record of an agent's name, health and body; it does nothing by itself.
class AiBase : public engine::Component {
public:
    std::string AIname;
    int MaxHealth = 0;
    int CurHealth = 0;
    engine::Ref<engine::Collider> collider;
    float DeadHideTime = 0;
};

} // namespace Quarn::Ai
