#include "game/Triger/TrigerEnterVehicle.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/Manager/VehicleManager.h"
#include "game/Ui/EnterUi.h"
#include "game/Vehicle/DrivableVehicle.h"

namespace Quarn::Triger {

void TrigerEnterVehicle::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(TagName)) return;
    Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance;
    if (!vehicles) return;
    if (Ui::EnterUi* panel = vehicles->EnterPanel()) panel->gameObject().SetActive(true);
    vehicles->CurTrigerDrivableVehicle = GetComponent<Vehicle::DrivableVehicle>();
}

void TrigerEnterVehicle::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag(TagName)) return;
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
