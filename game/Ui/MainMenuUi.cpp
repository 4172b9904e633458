/*
 * Shows and hides the backpack and equipment screens together with the camera and light of the
 * character preview. Start binds the player's bag to the backpack panel once, so OpenBackpackPlane
 * only has to open it. OnMessage gives named messages access to the same three public methods.
 */
#include "game/Ui/MainMenuUi.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/Inventory/QInventory.h"
#include "game/Ui/BackpackPlaneUi.h"
#include "game/Ui/EquipmentPlaneUi.h"
#include "game/Ui/InventoryUi.h"
#include "game/Ui/UiManager.h"

namespace Quarn::Ui {
namespace {

template <class T>
void Show(const engine::Ref<T>& ref, bool on) {
    if (T* c = ref.Get()) c->gameObject().SetActive(on);
}

} // namespace

// The backpack panel shows the player's backpack (through the UI manager); the menu starts hidden.
void MainMenuUi::Start() {
    // Any link of this chain may be unset; the panel then stays unbound, but the hiding below
    // still runs.
    if (BackpackPlaneUi* plane = BackpackPlane.Get())
        if (InventoryUi* panel = plane->inventoryUi.Get())
            if (const UiManager* ui = UiManager::_Instacne)
                if (Inventory::QInventory* bag = ui->qInventory.Get()) panel->TakeContainer(bag->itemEntities, bag);
    Show(CharacterCamera, false);
    Show(CharacterLight, false);
    if (engine::GameObject* plane = MainPlane.Get()) plane->SetActive(false);
}

void MainMenuUi::OpenBackpackPlane() {
    Show(CharacterCamera, true);
    if (engine::GameObject* plane = MainPlane.Get()) plane->SetActive(true);
    Show(BackpackPlane, true);
    Show(EquipmentPlane, true);
    if (EquipmentPlaneUi* equipment = EquipmentPlane.Get()) equipment->ShowEquipmentUi();
    if (BackpackPlaneUi* backpack = BackpackPlane.Get())
        if (InventoryUi* panel = backpack->inventoryUi.Get()) panel->OpenInventoryUi();
    Show(CharacterLight, true);
}

// The two sub-panels are not switched off here; OpenBackpackPlane activates them again in any
// case.
void MainMenuUi::CloseMainPlane() {
    if (engine::GameObject* plane = MainPlane.Get()) plane->SetActive(false);
    Show(CharacterCamera, false);
    Show(CharacterLight, false);
}

// Toggles the object this component sits on, not MainPlane, and sets neither the preview camera
// nor the light.
void MainMenuUi::SwitchUi() {
    gameObject().SetActive(!gameObject().activeSelf());
}

bool MainMenuUi::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "OpenBackpackPlane")
        OpenBackpackPlane();
    else if (name == "CloseMainPlane")
        CloseMainPlane();
    else if (name == "SwitchUi")
        SwitchUi();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
