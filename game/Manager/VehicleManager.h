#pragma once
#include "engine/core/Component.h"

namespace Quarn::Vehicle {
class DrivableVehicle;
}
namespace Quarn::Ui {
class EnterUi;
}

namespace Quarn::Manager {

// Knows the vehicle whose enter trigger the player stands in, and the enter panel.
class VehicleManager : public engine::Component {
public:
    static inline VehicleManager* Instance = nullptr;

    VehicleManager();
    ~VehicleManager() override;

    engine::Ref<Vehicle::DrivableVehicle> CurTrigerDrivableVehicle;
    // The enter and exit buttons' panel: the UI manager's EnterUi entry, or this one in a scene without
    // the UI manager.
    engine::Ref<Ui::EnterUi> enterPanel;
    Ui::EnterUi* EnterPanel() const;
    // Game seconds spent driving, over every vehicle (for the summary).
    double secondsDriven = 0;

    void EnterVehicle();
    void ExitVehicle();
};

} // namespace Quarn::Manager
