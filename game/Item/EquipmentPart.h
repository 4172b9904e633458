#pragma once

namespace Quarn::Item {

// Where a piece of equipment is worn or held. Head to Knapsack are the eight armour places.
enum class EquipmentPart {
    Head = 0,
    Body = 1,
    Tops = 2,
    Leg = 3,
    Shoes = 4,
    Hand = 5,
    Face = 6,
    Knapsack = 7,
    MeleeWeapon = 8,
    GunWeapon = 9
};

inline bool IsArmourPart(EquipmentPart part) {
    return static_cast<int>(part) >= 0 && static_cast<int>(part) <= static_cast<int>(EquipmentPart::Knapsack);
}

} // namespace Quarn::Item
