/*
 * Calls the vehicle's Death on the blow that turns isDead true.
 */
#include "game/Vehicle/VehicleDurability.h"

#include "game/Vehicle/DrivableVehicle.h"

namespace Quarn::Vehicle {

void VehicleDurability::BeAttack(float Damage) {
    // Read before the base call, which may change it.
    const bool wasDead = isDead;
    Destructible::BeAttack(Damage);
    if (wasDead || !isDead) return;
    if (auto* vehicle = GetComponent<DrivableVehicle>()) vehicle->Death();
}

} // namespace Quarn::Vehicle
