#include "game/Manager/VehicleManager.h"

#include "engine/core/Instance.h"
#include "game/Manager/GameManager.h"
#include "game/Vehicle/DrivableVehicle.h"

namespace Quarn::Manager {

VehicleManager::VehicleManager() { engine::ClaimInstance(Instance, this); }
VehicleManager::~VehicleManager() { engine::ReleaseInstance(Instance, this); }

void VehicleManager::EnterVehicle() {
    Vehicle::DrivableVehicle* vehicle = CurTrigerDrivableVehicle.Get();
    const GameManager* game = GameManager::Instance;
    if (!vehicle || !game) return;
    vehicle->EnterVehicle(game->Player.Get(), true);
}

void VehicleManager::ExitVehicle() {
    if (Vehicle::DrivableVehicle* vehicle = CurTrigerDrivableVehicle.Get()) vehicle->ExitVehicle();
}

} // namespace Quarn::Manager
