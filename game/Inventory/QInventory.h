#pragma once
// The player's backpack, on the player's root object.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "game/Inventory/InventorySlots.h"

#include <string>

namespace engine {
struct Template;
}

namespace Quarn::Inventory {

class QInventory : public engine::Component, public InventorySlots {
public:
    // Authored capacity figure; the real capacity is the length of itemEntities.
    int InventorySpace = 0;
    // The dropped-item object (a Loot with its trigger) that Drop creates.
    const engine::Template* lootPrefab = nullptr;
    // Raised after Add(itemEntity) placed something and after either Remove; also by a gun's reload.
    // Add with a target slot and Replace do not raise it.
    engine::EventHook<> UpdateEvent;
    std::string AddSound;

    // Creates a dropped item at the owner's feet holding this very entity, wires its trigger to the
    // screen's pickup button and empties the slot. False when no slot holds the entity.
    bool Drop(const Item::ItemEntityPtr& itemEntity, Ui::InteractivrUI* interactivrUI) override;

protected:
    void ContentsChanged() override { UpdateEvent.Invoke(); }
};

} // namespace Quarn::Inventory
