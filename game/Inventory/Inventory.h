#pragma once
// A container of item slots: the backpack, a crate, the equipment controller.
#include "game/Item/ItemEntity.h"

namespace Quarn::Ui {
class InteractivrUI;
}

namespace Quarn::Inventory {

class Inventory {
public:
    virtual ~Inventory() = default;

    // Stacks the entity onto stacks of its kind with room, then puts what is left into the first
    // empty slot. True when any unit went in. Stacks that take units take them off the entity; when
    // the last of them merge, the entity is stored nowhere and keeps the amount it has then. When
    // units find no room at all, the entity holds exactly those, so a caller moving it from
    // somewhere else can keep the rest (InventorySlots::AddCountingRest tells which happened).
    virtual bool Add(const Item::ItemEntityPtr& itemEntity) = 0;
    // Empties the slot (a fresh empty entity goes in); the removed entity itself is left untouched.
    virtual bool Remove(int index) = 0;
    // Empties the first slot holding this very entity object; false when none does.
    virtual bool Remove(const Item::ItemEntityPtr& itemEntity) = 0;
    virtual Item::ItemEntityPtr Get(int index) const = 0;
    // Swaps two slots; equal kinds do not merge.
    virtual bool Replace(int preIndex, int lastIndex) = 0;
    // Puts the entity itself into that slot when the slot is empty; no stacking.
    virtual bool Add(const Item::ItemEntityPtr& itemEntity, int TargetIndex) = 0;
    // Puts the entity on the ground as a dropped item whose trigger shows the screen's pickup button.
    // Only the backpack drops; every other container refuses and changes nothing.
    virtual bool Drop(const Item::ItemEntityPtr&, Ui::InteractivrUI*) { return false; }
    virtual bool HaveSpace() const = 0;
    virtual int HaveSpaceNumber() const = 0;
    virtual int HaveAllNumber() const = 0;
};

} // namespace Quarn::Inventory
