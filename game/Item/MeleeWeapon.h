/*
 * Gives Weapon a separate type while adding no members or behaviour.
 */
#pragma once
#include "game/Item/Weapon.h"

namespace Quarn::Item {

class MeleeWeapon : public Weapon {};

} // namespace Quarn::Item
