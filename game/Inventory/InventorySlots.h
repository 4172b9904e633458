#pragma once
// The slot rules shared by the backpack and the crates: a fixed array of slots, each holding one
// entity (an empty slot an entity without record), stacking by record object, placement in the first
// empty slot, removal by index or by entity identity.
#include "game/Inventory/Inventory.h"

#include <vector>

namespace Quarn::Inventory {

class InventorySlots : public Inventory {
public:
    // The slots. The array's length is the container's capacity; screens share it, not a copy.
    std::vector<Item::ItemEntityPtr> itemEntities;

    // Makes `count` slots, each holding a fresh empty entity.
    void SetCapacity(int count);
    // Index of the slot holding this very entity object, or -1.
    int IndexOf(const Item::ItemEntity* itemEntity) const;

    bool Add(const Item::ItemEntityPtr& itemEntity) override;
    // Add, also telling how many of the entity's units found no room: 0 when all of them went in
    // (merged, or the entity took a slot), else the units left in the entity, which no slot holds.
    bool AddCountingRest(const Item::ItemEntityPtr& itemEntity, int& unfitted);
    bool Remove(int index) override;
    bool Remove(const Item::ItemEntityPtr& itemEntity) override;
    // The slot's entity; null for an index outside the slots.
    Item::ItemEntityPtr Get(int index) const override;
    bool Replace(int preIndex, int lastIndex) override;
    bool Add(const Item::ItemEntityPtr& itemEntity, int TargetIndex) override;
    bool HaveSpace() const override;
    int HaveSpaceNumber() const override;
    int HaveAllNumber() const override;

protected:
    // After Add (of a whole entity) or Remove changed the contents; the backpack raises its hook.
    virtual void ContentsChanged() {}

private:
    bool HasSlot(int index) const { return index >= 0 && index < static_cast<int>(itemEntities.size()); }
    int FirstEmptySlot() const;
};

} // namespace Quarn::Inventory
