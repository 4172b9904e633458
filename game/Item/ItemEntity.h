#pragma once
// A stack of items in a container slot: a record, an amount and a durability.
//
// Entities move between containers by reference (shared pointers), and containers find them by object
// identity, so an entity is never copied: a copy would be a different stack.
#include "game/Item/ItemDB.h"

#include <memory>

namespace Quarn::Item {

class ItemEntity {
public:
    // The empty entity: no record, amount 0, durability 0.
    ItemEntity() = default;
    ItemEntity(const ItemDB* record, int amount, float durability = 0)
        : itemDB(record), ItemVolume(amount), CurDurability(durability) {}
    ItemEntity(const ItemEntity&) = delete;
    ItemEntity& operator=(const ItemEntity&) = delete;

    // No record, or nothing left of it. Such a slot shows empty and takes a new item.
    bool IsEmpty() const { return itemDB == nullptr || ItemVolume <= 0; }
    // Same kind means the same record object; equal ItemIDs of different records do not count.
    bool IsSameKind(const ItemEntity& other) const { return itemDB != nullptr && itemDB == other.itemDB; }

    const ItemDB* itemDB = nullptr;
    int ItemVolume = 0;
    float CurDurability = 0;
};

using ItemEntityPtr = std::shared_ptr<ItemEntity>;

// A fresh entity held by a shared pointer, ready to put in a slot.
inline ItemEntityPtr NewItemEntity(const ItemDB* record = nullptr, int amount = 0, float durability = 0) {
    return std::make_shared<ItemEntity>(record, amount, durability);
}

} // namespace Quarn::Item
