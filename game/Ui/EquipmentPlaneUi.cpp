/*
 * Switches between two tabs by activating one and deactivating the other, either by direct call or
 * by a message bearing the method's name.
 */
#include "game/Ui/EquipmentPlaneUi.h"

#include "engine/core/GameObject.h"
#include "game/Ui/EquipmentUi.h"
#include "game/Ui/StateUi.h"

namespace Quarn::Ui {

namespace {
template <class T> void Show(const engine::Ref<T>& part, bool on) {
    if (T* p = part.Get()) p->gameObject().SetActive(on);
}
} // namespace

void EquipmentPlaneUi::ShowEquipmentUi() {
    Show(equipmentUi, true);
    Show(stateUi, false);
    // Refills the slots on each opening, since gear may have changed while the tab was hidden.
    if (EquipmentUi* panel = equipmentUi.Get()) panel->UpdateSlots();
}

void EquipmentPlaneUi::ShowStateUi() {
    Show(equipmentUi, false);
    Show(stateUi, true);
}

bool EquipmentPlaneUi::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "ShowEquipmentUi")
        ShowEquipmentUi();
    else if (name == "ShowStateUi")
        ShowStateUi();
    else
        return false;
    // False above tells the caller that the name wasn't handled here.
    return true;
}

} // namespace Quarn::Ui
