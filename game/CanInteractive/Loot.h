#pragma once
// An item the player dropped, lying in the world until it is picked up again.
#include "game/CanInteractive/CanInteractive.h"
#include "game/Item/ItemEntity.h"

namespace Quarn::CanInteractive {

class Loot : public CanInteractive {
public:
    Loot() {
        interactiveType = InteractiveType::PickupLoot;
        Complete = true;
    }

    // The stack it holds.
    Item::ItemEntityPtr itemEntity;

    // Entering its trigger shows `obj`, leaving hides it.
    void SetTrigerEvent(engine::GameObject* obj);
};

} // namespace Quarn::CanInteractive
