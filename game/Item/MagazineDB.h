/*
 * Magazine attachment record filled by ReadMagazine; an entry without gunType counts as
 * AssaultRifle, and omitted numbers are 0.
 */
#pragma once
#include "game/Item/GunType.h"
#include "game/Item/WeaponComponentsDB.h"

namespace Quarn::Item {

struct MagazineDB : WeaponComponentsDB {
    GunType gunType = GunType::AssaultRifle;
    int Capacity = 0;
    int BulletLoadingSpeed = 0;
    int ReloadSpeed = 0;
    float HumanMachineEfficacy = 0;
};

} // namespace Quarn::Item
