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
    int MaxHealth = 100;
    int CurHealth = 100;
    engine::Ref<engine::Collider> collider;
    float DeadHideTime = 3;
};

} // namespace Quarn::Ai
