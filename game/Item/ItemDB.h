#pragma once
// The record of one kind of item. Records are authored in content/items, loaded once by the
// ItemCatalogue and shared read-only by everything that refers to them: two stacks are of the same
// kind exactly when they point at the same record object, so records are never copied.
#include "game/Item/ItemLevel.h"
#include "game/Item/ItemType.h"

#include <string>

namespace Quarn::Item {

struct ItemDB {
    ItemDB() = default;
    ItemDB(const ItemDB&) = delete;
    ItemDB& operator=(const ItemDB&) = delete;
    virtual ~ItemDB() = default;

    // The record as a derived class, or null when it is of another class.
    template <class T> const T* As() const { return dynamic_cast<const T*>(this); }

    // Hand-held weapon models are matched to their item by this number.
    int ItemID = 0;
    std::string ItemName;
    // Name of the item's picture.
    std::string ItemIcon;
    std::string ItemDescribe;
    // Name of the item's world object template.
    std::string ItemPrefab;
    Item::ItemType ItemType = Item::ItemType::Weaponn;
    ItemLevel itemLevel = ItemLevel::normal;
    bool CanStack = false;
    // Most units one slot of this kind holds when CanStack is set.
    int MaxStack = 0;
    // Kilograms, of the kind (not multiplied by the amount).
    float ItemWeight = 0;
    bool CanUse = false;
    bool CanEquip = false;
    bool CanDrop = false;
    bool CanDestory = false;
    bool CanDurability = false;
};

} // namespace Quarn::Item
