/*
 * Hands the door's contacts to the static functions of TrigerEnterVehicle, with the
 * DrivableVehicle on this same object, so both kinds of trigger act alike.
 */
#include "game/Triger/TrigerDoor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/Triger/TrigerEnterVehicle.h"
#include "game/Vehicle/DrivableVehicle.h"

namespace Quarn::Triger {

void TrigerDoor::Entered(engine::Collider&) {
    engine::Log::Debug("进入触发器");
    TrigerEnterVehicle::PlayerAt(GetComponent<Vehicle::DrivableVehicle>());
}

void TrigerDoor::Left(engine::Collider&) { TrigerEnterVehicle::PlayerLeft(GetComponent<Vehicle::DrivableVehicle>()); }

} // namespace Quarn::Triger
