#pragma once
#include "game/Ai/Destructible.h"

namespace Quarn::Vehicle {

// A vehicle's armour: the creatures' blows wear it down, and when it breaks the vehicle is destroyed
// (DrivableVehicle::Death on the same object).
class VehicleDurability : public Ai::Destructible {
public:
    void BeAttack(float Damage) override;
};

} // namespace Quarn::Vehicle
