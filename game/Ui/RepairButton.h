#pragma once
// The small floating button over a damaged building that starts its repair.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}
namespace Quarn::Building {
class Building;
}

namespace Quarn::Ui {

class RepairButton : public engine::Component {
public:
    // The building it repairs: its owner, found in the parents when not set.
    engine::Ref<Building::Building> building;
    // Turn to face the main camera every frame.
    bool LookAtCamera = false;
    // Bool parameter "Repairing".
    engine::Ref<engine::Animator> animator;

    // The button's action: repairs without looking at the wood stock.
    void RepairBuild();
    // Busy look: no second press until idle.
    void RepairAnimation();
    void IdlerAnimation();

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Quarn::Ui
