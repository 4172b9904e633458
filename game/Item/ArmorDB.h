/*
 * Equipment record with three whole-number figures, each 0 until set.
 */
#pragma once
#include "game/Item/EquipItemDB.h"

namespace Quarn::Item {

struct ArmorDB : EquipItemDB {
    int ArmorDegree = 0;
    int StackSpace = 0;
    int ColdProof = 0;
};

} // namespace Quarn::Item
