#pragma once
// The UI manager: the screens reach the player's components through it, and it plays the click and
// warning sounds of the buttons. It sits under the player's root object.
#include "engine/core/Component.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TopDownController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Inventory/QInventory.h"
#include "game/Ui/TDAutoShooterUi.h"
#include "game/Ui/TDChangeWeaponUI.h"

#include <string>

namespace Quarn::Ui {

class InteractivrUI;
class InventoryUi;
class MainMenuUi;
class StatsUI;

class UiManager : public engine::Component {
public:
    static inline UiManager* _Instacne = nullptr;

    UiManager();
    ~UiManager() override;

    engine::Ref<InteractivrUI> interactivrUI;
    engine::Ref<StatsUI> statsUI;
    engine::Ref<InventoryUi> inventoryUi;
    engine::Ref<MainMenuUi> mainMenuUi;
    // The vehicle entry button.
    engine::Ref<engine::GameObject> EnterUi;
    engine::Ref<TDAutoShooterUi> tDAutoShooterUi;
    engine::Ref<TDChangeWeaponUI> tDChangeWeaponUI;
    std::string ClickSound;
    std::string WaringSound;
    engine::Ref<Controller::TopDownController> topDownController;
    engine::Ref<Inventory::QInventory> qInventory;
    engine::Ref<Controller::QCharacterController> characterController;
    engine::Ref<Controller::TopDownShooter> topdownShooter;
    engine::Ref<Controller::EquipController> equipController;

    void PlayClickSound();
    void PlayWaringSound();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Awake() override;
};

} // namespace Quarn::Ui
