#pragma once

namespace Quarn::Item {

// Kind of item: picks the use path, the equip path and the type label of the detail panel.
enum class ItemType { Weaponn = 0, Material = 1, Consumables = 2, Ammo = 3, WeaponComponent = 4, Armor = 5 };

} // namespace Quarn::Item
