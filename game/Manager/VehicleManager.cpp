/*
 * Forwards enter and exit requests to the vehicle currently set as the triggered one, and finds
 * the panel that belongs to them. Without such a vehicle both requests do nothing.
 */
#include "game/Manager/VehicleManager.h"

#include "engine/core/Instance.h"
#include "engine/core/GameObject.h"
#include "game/Manager/GameManager.h"
#include "game/Ui/EnterUi.h"
#include "game/Ui/UiManager.h"
#include "game/Vehicle/DrivableVehicle.h"

namespace Quarn::Manager {

VehicleManager::VehicleManager() { engine::ClaimInstance(Instance, this); }
VehicleManager::~VehicleManager() { engine::ReleaseInstance(Instance, this); }

// Each step towards the UI manager's panel may fail, and any failure falls through to enterPanel,
// which may itself be null.
Ui::EnterUi* VehicleManager::EnterPanel() const {
    if (const Ui::UiManager* ui = Ui::UiManager::_Instacne)
        if (engine::GameObject* panel = ui->EnterUi.Get())
            if (auto* enter = panel->GetComponent<Ui::EnterUi>()) return enter;
    return enterPanel.Get();
}

void VehicleManager::EnterVehicle() {
    Vehicle::DrivableVehicle* vehicle = CurTrigerDrivableVehicle.Get();
    const GameManager* game = GameManager::Instance;
    if (!vehicle || !game) return;
    // The player is read at the moment of entering, because GameManager's Player can change during
    // play.
    vehicle->EnterVehicle(game->Player.Get(), true);
}

void VehicleManager::ExitVehicle() {
    if (Vehicle::DrivableVehicle* vehicle = CurTrigerDrivableVehicle.Get()) vehicle->ExitVehicle();
}

} // namespace Quarn::Manager
