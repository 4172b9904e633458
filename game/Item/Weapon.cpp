/*
 * Finds a weapon model's owner components among its parents, then hides the model.
 */
#include "game/Item/Weapon.h"

#include "game/Controller/TopDownController.h"
#include "game/Inventory/QInventory.h"

namespace Quarn::Item {

void Weapon::Awake() {
    // A reference that is already set is kept and not looked up.
    if (!topDownController)
        topDownController = gameObject().GetComponentInParent<Controller::TopDownController>(true);
    if (!qInventory) qInventory = gameObject().GetComponentInParent<Inventory::QInventory>(true);
    gameObject().SetActive(false);
}

} // namespace Quarn::Item
