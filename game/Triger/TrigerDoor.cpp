#include "game/Triger/TrigerDoor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/Manager/VehicleManager.h"
#include "game/Ui/EnterUi.h"
#include "game/Vehicle/DrivableVehicle.h"

namespace Quarn::Triger {

void TrigerDoor::Entered(engine::Collider&) {
    engine::Log::Debug("进入触发器");
    Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance;
    if (!vehicles) return;
    if (Ui::EnterUi* panel = vehicles->EnterPanel()) panel->gameObject().SetActive(true);
    vehicles->CurTrigerDrivableVehicle = GetComponent<Vehicle::DrivableVehicle>();
}

void TrigerDoor::Left(engine::Collider&) {
    // The driver is hidden when the vehicle is entered, which takes them out of the sphere: the panel
    // and the vehicle stay while someone drives it.
    auto* vehicle = GetComponent<Vehicle::DrivableVehicle>();
    if (vehicle && vehicle->Driven()) return;
    Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance;
    if (!vehicles) return;
    if (Ui::EnterUi* panel = vehicles->EnterPanel()) panel->gameObject().SetActive(false);
    if (vehicles->CurTrigerDrivableVehicle == vehicle) vehicles->CurTrigerDrivableVehicle = nullptr;
}

} // namespace Quarn::Triger
