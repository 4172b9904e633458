#pragma once
// A crate in the world: searched once, then opened at once, its slots shown by the crate panel.
#include "game/CanInteractive/CanInteractive.h"
#include "game/Inventory/InventorySlots.h"

namespace Quarn::CanInteractive {

class Box : public CanInteractive, public Inventory::InventorySlots {
public:
    Box() { interactiveType = InteractiveType::Box; }

    // Sets the animator's "InteractiveID" while the crate can still be searched.
    void Interactive(engine::Animator* animator) override;
};

} // namespace Quarn::CanInteractive
