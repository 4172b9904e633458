#include "game/Triger/TrigerEnterVehicle.h"

#include "engine/core/GameObject.h"
#include "game/Manager/VehicleManager.h"
#include "game/Ui/EnterUi.h"
#include "game/Vehicle/DrivableVehicle.h"

namespace Quarn::Triger {

void TrigerEnterVehicle::PlayerAt(Vehicle::DrivableVehicle* vehicle) {
    Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance;
    if (!vehicles) return;
    if (Ui::EnterUi* panel = vehicles->EnterPanel()) panel->gameObject().SetActive(true);
    vehicles->CurTrigerDrivableVehicle = vehicle;
}

void TrigerEnterVehicle::PlayerLeft(Vehicle::DrivableVehicle* vehicle) {
    // The driver is hidden when the vehicle is entered, which takes them out of the sphere: the panel
    // and the vehicle stay while someone drives it.
    if (vehicle && vehicle->Driven()) return;
    Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance;
    if (!vehicles) return;
    if (Ui::EnterUi* panel = vehicles->EnterPanel()) panel->gameObject().SetActive(false);
    if (vehicles->CurTrigerDrivableVehicle == vehicle) vehicles->CurTrigerDrivableVehicle = nullptr;
}

void TrigerEnterVehicle::Entered(engine::Collider&) { PlayerAt(GetComponent<Vehicle::DrivableVehicle>()); }

void TrigerEnterVehicle::Left(engine::Collider&) { PlayerLeft(GetComponent<Vehicle::DrivableVehicle>()); }

} // namespace Quarn::Triger
