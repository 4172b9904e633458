#pragma once
// A loot pool: the weighted list from which generating crates draw their items. Pools are read from
// content/loot (see its README); a crate shares its pool with every other crate naming it.
#include "engine/assets/Json.h"
#include "game/Item/ItemDB.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarn::CanInteractive {

struct RandomItem {
    const Item::ItemDB* itemDB = nullptr;
    // Draw weight.
    float RandomWeight = 0;
    // Share of all weights in percent, for display.
    float RandomValue = 0;
    // Amounts are drawn from 1 to MaxVolume - 1 (1 when MaxVolume is 1).
    int MaxVolume = 1;
};

struct LootPoor {
    std::vector<RandomItem> randomItems;
};

using LootPoors = std::map<std::string, std::shared_ptr<LootPoor>, std::less<>>;

// Reads {"pools": {"name": {"randomItems": [{"item", "RandomWeight", "MaxVolume"}, ...]}, ...}}.
// A pool without entries or whose weights are all zero, a weight below zero, a MaxVolume below 1 or an
// item the catalogue does not know is a ContentError at its path.
LootPoors LoadLootPoors(const engine::JsonNode& file);

} // namespace Quarn::CanInteractive
