/*
 * Turns the JSON pools into shared LootPoor objects keyed by name, resolving each item through the
 * shared catalogue and checking each pool before it is stored.
 */
#include "game/CanInteractive/LootPoor.h"

#include "game/Item/ItemCatalogue.h"

namespace Quarn::CanInteractive {

LootPoors LoadLootPoors(const engine::JsonNode& file) {
    const Item::ItemCatalogue& catalogue = Item::ItemCatalogue::Shared();
    LootPoors pools;
    for (const auto& [name, node] : file["pools"].Members()) {
        auto pool = std::make_shared<LootPoor>();
        const engine::JsonNode items = node["randomItems"];
        float total = 0;
        for (const engine::JsonNode& e : items.Elements()) {
            RandomItem entry;
            // This points at the catalogue's own record, so the catalogue must outlive the pools.
            entry.itemDB = &catalogue.Require(e["item"]);
            entry.RandomWeight = e.Float("RandomWeight", 0, 1e6f);
            entry.MaxVolume = e.Int("MaxVolume", 1, 100000);
            total += entry.RandomWeight;
            pool->randomItems.push_back(entry);
        }
        if (pool->randomItems.empty()) items.Fail("a loot pool needs at least one entry");
        // Single weights may be 0, but the sum may not. An empty pool also sums to 0, hence the
        // separate check before this one.
        if (total <= 0) items.Fail("a loot pool needs at least one entry with a RandomWeight above 0");
        pools.emplace(name, std::move(pool));
    }
    return pools;
}

} // namespace Quarn::CanInteractive
