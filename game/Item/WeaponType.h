/*
 * Gives each kind of weapon a fixed number, Gun being zero.
 */
#pragma once

namespace Quarn::Item {

enum class WeaponType { Gun = 0, MeleeWeapon = 1, Bow = 2 };

} // namespace Quarn::Item
