/*
 * Moves an item from the backpack to the ground: the slot is looked up, a loot object is created
 * at the owner's position and given the entity, and only then is the slot emptied.
 */
#include "game/Inventory/QInventory.h"

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "game/CanInteractive/Loot.h"
#include "game/Ui/InteractivrUI.h"

namespace Quarn::Inventory {

bool QInventory::Drop(const Item::ItemEntityPtr& itemEntity, Ui::InteractivrUI* interactivrUI) {
    const int index = IndexOf(itemEntity.get());
    if (index < 0 || !lootPrefab) return false;
    engine::GameObject& dropped =
        engine::Instantiate(scene(), *lootPrefab, transform().position(), engine::Quaternion::Identity());
    if (auto* loot = dropped.GetComponentInChildren<CanInteractive::Loot>(true)) {
        if (interactivrUI) loot->SetTrigerEvent(interactivrUI->PickupUi.Get());
        loot->itemEntity = itemEntity;
    }
    // Must come last: itemEntity is a reference and may be the slot's own pointer, which this call
    // replaces with a fresh empty entity.
    Remove(index);
    return true;
}

} // namespace Quarn::Inventory
