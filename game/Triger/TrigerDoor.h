#pragma once
// The entry trigger of a vehicle's door: standing in it shows the vehicle entry button and makes the
// vehicle on this object the one the entry button gets into.
#include "engine/core/EventHook.h"
#include "game/Triger/Triger.h"

namespace Quarn::Triger {

class TrigerDoor : public Triger {
public:
    // The vehicle entry button.
    engine::Ref<engine::GameObject> EnterUi;
    // Raised with this object on entering and on leaving; the vehicle manager takes the drivable
    // vehicle on it as its current vehicle and clears it again.
    engine::EventHook<engine::GameObject&> VehicleEnterEvent;
    engine::EventHook<engine::GameObject&> VehicleExitEvent;

protected:
    void Entered(engine::Collider& other) override;
    void Left(engine::Collider& other) override;
};

} // namespace Quarn::Triger
