#pragma once

namespace Quarn::CanInteractive {

// What completing an interaction does.
enum class InteractiveType {
    Door = 0,
    Loot = 1,       // a crate that fills itself with random loot (LootBox)
    Box = 2,        // a crate with authored contents (Box)
    PickupLoot = 3, // an item the player dropped (Loot)
};

} // namespace Quarn::CanInteractive
