/*
 * Swaps the enter and exit buttons and passes the player's choice on to the vehicle code. Entered
 * always changes together with the buttons, through ShowButtons.
 */
#include "game/Ui/EnterUi.h"

#include "engine/core/GameObject.h"
#include "game/Manager/VehicleManager.h"
#include "game/Vehicle/DrivableVehicle.h"

namespace Quarn::Ui {

void EnterUi::ShowButtons(bool driving) {
    Entered = driving;
    if (engine::GameObject* enter = enterUi.Get()) enter->SetActive(!driving);
    if (engine::GameObject* exit = ExitUi.Get()) exit->SetActive(driving);
}

// The buttons switch first, whether or not a vehicle manager exists.
void EnterUi::Enter() {
    ShowButtons(true);
    if (Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance) vehicles->EnterVehicle();
}

void EnterUi::Exit() {
    ShowButtons(false);
    if (Manager::VehicleManager* vehicles = Manager::VehicleManager::Instance)
        if (Vehicle::DrivableVehicle* vehicle = vehicles->CurTrigerDrivableVehicle.Get()) vehicle->ExitVehicle();
}

// Resets to the enter button before hiding, so the panel doesn't reappear in its driving state.
void EnterUi::DrivableDestory() {
    ShowButtons(false);
    gameObject().SetActive(false);
}

} // namespace Quarn::Ui
