/*
 * Weapon component record with two extra figures, both 0 until set.
 */
#pragma once
#include "game/Item/WeaponComponentsDB.h"

namespace Quarn::Item {

struct ButtstockDB : WeaponComponentsDB {
    float RecoilReduce = 0;
    float HumanMachineEfficacy = 0;
};

} // namespace Quarn::Item
