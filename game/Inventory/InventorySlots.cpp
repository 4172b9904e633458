/*
 * Places, finds and removes items in a row of slots. Adding merges into existing stacks first and
 * takes an empty slot only for what is left; removing by entity resolves to an index and continues
 * as removal by index. Slots hold the caller's own entity, which is why identity is checked before
 * storing.
 */
#include "game/Inventory/InventorySlots.h"

#include <algorithm>

namespace Quarn::Inventory {

namespace {
bool IsEmptySlot(const Item::ItemEntityPtr& slot) {
    return !slot || slot->IsEmpty();
}
} // namespace

void InventorySlots::SetCapacity(int count) {
    // Earlier contents are dropped, and a count of 0 or less leaves no slots at all.
    itemEntities.clear();
    for (int i = 0; i < count; ++i)
        itemEntities.push_back(Item::NewItemEntity());
}

int InventorySlots::IndexOf(const Item::ItemEntity* itemEntity) const {
    // Without this test a null argument would match a slot whose pointer is null.
    if (!itemEntity) return -1;
    for (size_t i = 0; i < itemEntities.size(); ++i)
        if (itemEntities[i].get() == itemEntity) return static_cast<int>(i);
    return -1;
}

int InventorySlots::FirstEmptySlot() const {
    for (size_t i = 0; i < itemEntities.size(); ++i)
        if (IsEmptySlot(itemEntities[i])) return static_cast<int>(i);
    return -1;
}

bool InventorySlots::Add(const Item::ItemEntityPtr& itemEntity) {
    int unfitted = 0;
    return AddCountingRest(itemEntity, unfitted);
}

bool InventorySlots::AddCountingRest(const Item::ItemEntityPtr& itemEntity, int& unfitted) {
    unfitted = 0;
    // Nothing to place; and an entity already in a slot here would merge with itself or sit in two
    // slots at once.
    if (!itemEntity || itemEntity->IsEmpty() || IndexOf(itemEntity.get()) >= 0) {
        // Nothing was placed, so the entity's whole amount is reported, with a negative amount
        // counted as 0.
        if (itemEntity) unfitted = std::max(0, itemEntity->ItemVolume);
        return false;
    }

    const Item::ItemDB& record = *itemEntity->itemDB;
    bool merged = false;
    if (record.CanStack) {
        const int maxStack = record.MaxStack;
        for (const Item::ItemEntityPtr& slot : itemEntities) {
            // Kinds are compared by the record's address: two separate records with equal contents
            // don't stack.
            if (IsEmptySlot(slot) || slot->itemDB != &record) continue;
            // A stack may hold more than MaxStack (only merging is limited); it takes nothing more.
            if (slot->ItemVolume >= maxStack) continue;
            // With MaxStack 30, a slot at 25 and 12 incoming units, room is 5: the slot becomes 30
            // and 7 units go on to the next stack.
            const int room = maxStack - slot->ItemVolume;
            if (itemEntity->ItemVolume <= room) {
                // The last units merge; the entity is stored nowhere and keeps its amount.
                slot->ItemVolume += itemEntity->ItemVolume;
                ContentsChanged();
                return true;
            }
            slot->ItemVolume = maxStack;
            itemEntity->ItemVolume -= room;
            merged = true;
        }
    }

    // Every stack of its kind is full now: the entity, with what is left of it, takes a slot.
    if (int free = FirstEmptySlot(); free >= 0) {
        // The rest is not split: 50 units with a MaxStack of 30 sit in one slot as 50.
        itemEntities[static_cast<size_t>(free)] = itemEntity;
        ContentsChanged();
        return true;
    }
    unfitted = itemEntity->ItemVolume;
    // A partial merge has changed the slots, so it raises the hook and counts as success although
    // units are left over.
    if (merged) ContentsChanged();
    return merged;
}

bool InventorySlots::Add(const Item::ItemEntityPtr& itemEntity, int TargetIndex) {
    if (!itemEntity || !itemEntity->itemDB || !HasSlot(TargetIndex)) return false;
    // Refusing an entity that is already stored keeps one object from filling two slots.
    if (!IsEmptySlot(itemEntities[static_cast<size_t>(TargetIndex)]) || IndexOf(itemEntity.get()) >= 0)
        return false;
    itemEntities[static_cast<size_t>(TargetIndex)] = itemEntity;
    return true;
}

bool InventorySlots::Remove(int index) {
    if (!HasSlot(index)) return false;
    // A fresh entity replaces the old one instead of the slot being erased, so the other indices
    // don't shift and a loop over the slots can go on.
    itemEntities[static_cast<size_t>(index)] = Item::NewItemEntity();
    ContentsChanged();
    return true;
}

bool InventorySlots::Remove(const Item::ItemEntityPtr& itemEntity) {
    int index = IndexOf(itemEntity.get());
    if (index < 0) return false;
    return Remove(index);
}

Item::ItemEntityPtr InventorySlots::Get(int index) const {
    return HasSlot(index) ? itemEntities[static_cast<size_t>(index)] : nullptr;
}

bool InventorySlots::Replace(int preIndex, int lastIndex) {
    if (!HasSlot(preIndex) || !HasSlot(lastIndex)) return false;
    // Only the pointers change places; with two equal indices nothing moves and the result is
    // still true.
    std::swap(itemEntities[static_cast<size_t>(preIndex)], itemEntities[static_cast<size_t>(lastIndex)]);
    return true;
}

bool InventorySlots::HaveSpace() const {
    return FirstEmptySlot() >= 0;
}

int InventorySlots::HaveSpaceNumber() const {
    return static_cast<int>(std::count_if(itemEntities.begin(), itemEntities.end(), IsEmptySlot));
}

int InventorySlots::HaveAllNumber() const {
    return static_cast<int>(itemEntities.size());
}

} // namespace Quarn::Inventory
