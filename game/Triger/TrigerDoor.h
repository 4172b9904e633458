#pragma once
// The entry trigger of a vehicle's door, on the vehicle next to its DrivableVehicle: the player walking
// into its sphere shows the vehicle panel's enter button and makes this vehicle the one the button gets
// into; walking out hides the panel again.
#include "game/Triger/Triger.h"

namespace Quarn::Triger {

class TrigerDoor : public Triger {
protected:
    void Entered(engine::Collider& other) override;
    void Left(engine::Collider& other) override;
};

} // namespace Quarn::Triger
