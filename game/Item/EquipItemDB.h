#pragma once
#include "game/Item/EquipmentPart.h"
#include "game/Item/ItemDB.h"

namespace Quarn::Item {

// Anything worn or held. An equipment slot takes only items of its own part.
struct EquipItemDB : ItemDB {
    EquipmentPart equipmentPart = EquipmentPart::Head;
};

} // namespace Quarn::Item
