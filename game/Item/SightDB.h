/*
 * Sight attachment record filled by ReadSight, which leaves omitted numbers at 0.
 */
#pragma once
#include "game/Item/WeaponComponentsDB.h"

namespace Quarn::Item {

struct SightDB : WeaponComponentsDB {
    float FiringAccuracy = 0;
    float AimingSpeed = 0;
    float CriticalHitRate = 0;
    float HumanMachineEfficacy = 0;
};

} // namespace Quarn::Item
