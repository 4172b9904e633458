#pragma once
// The enter trigger of a vehicle, on the vehicle next to its DrivableVehicle: the player walking into
// its sphere shows the vehicle panel and makes this vehicle the one the enter button gets into; walking
// out hides the panel again.
#include "game/Triger/Triger.h"

namespace Quarn::Vehicle {
class DrivableVehicle;
}

namespace Quarn::Triger {

class TrigerEnterVehicle : public Triger {
public:
    // The player at a vehicle's trigger, and gone from it (shared with the door trigger).
    static void PlayerAt(Vehicle::DrivableVehicle* vehicle);
    static void PlayerLeft(Vehicle::DrivableVehicle* vehicle);

protected:
    void Entered(engine::Collider& other) override;
    void Left(engine::Collider& other) override;
};

} // namespace Quarn::Triger
