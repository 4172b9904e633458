#pragma once

namespace Quarn::Item {
struct ItemDB;
}

namespace Quarn::Loots {

// The item a pickup holds.
class LootItem {
public:
    LootItem() = default;
    LootItem(const Item::ItemDB* record, int amount) : itemDB(record), ItemAmount(amount) {}

    const Item::ItemDB* itemDB = nullptr;
    int ItemAmount = 0;
};

} // namespace Quarn::Loots
