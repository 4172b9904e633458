/*
 * Suppressor record filled by ReadSuppressor, with four optional numbers, each 0 when omitted.
 */
#pragma once
#include "game/Item/WeaponComponentsDB.h"

namespace Quarn::Item {

struct SuppressedDB : WeaponComponentsDB {
    float RecoilReduce = 0;
    float ShootDamage = 0;
    float BulletPenetration = 0;
    float HumanMachineEfficacy = 0;
};

} // namespace Quarn::Item
