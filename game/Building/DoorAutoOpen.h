#pragma once
// Opens a building's door while something stands in its doorway (the door's trigger volume). There is
// no count of who is inside: the first one to leave closes the door.
#include "engine/core/Component.h"

#include <string>

namespace engine {
class Animator;
}

namespace Quarn::Building {

class Building;

class DoorAutoOpen : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    std::string OpenBool = "Open";
    engine::Ref<Building> building;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Start() override;
};

} // namespace Quarn::Building
