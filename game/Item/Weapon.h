#pragma once
#include "engine/core/Component.h"
#include "game/Item/ItemEntity.h"
#include "game/Item/WeaponDB.h"

namespace Quarn::Controller {
class TopDownController;
}
namespace Quarn::Inventory {
class QInventory;
}

namespace Quarn::Item {

// A weapon model under the character: one in the hands and one shown on the body per weapon kind.
// Every model starts hidden.
class Weapon : public engine::Component {
public:
    const WeaponDB* weaponDB = nullptr;
    // Durability of the item this model currently stands for.
    float CurDurability = 0;
    // The backpack item this model currently stands for.
    ItemEntityPtr _itemEntity;
    engine::Ref<Controller::TopDownController> topDownController;
    engine::Ref<Inventory::QInventory> qInventory;

protected:
    void Awake() override;
};

} // namespace Quarn::Item
