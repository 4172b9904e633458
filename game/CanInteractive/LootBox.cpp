/*
 * Fills a crate through two weighted draws, first the item count and then a pool entry for each
 * slot. GenerateItems sums both weight lists before drawing, because GenerateRandom and
 * GenerateRandomItem read those stored totals. GenerateRandomNumber stands apart and only
 * refreshes the display percentages.
 */
#include "game/CanInteractive/LootBox.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <string>

namespace Quarn::CanInteractive {

void LootBox::Init() {
    if (OpenGenerateLoot) GenerateItems();
}

// Walks the running sum until it reaches the draw. With weights 1, 3, 1 the total is 5; a draw of
// 2.5 passes the sum 1 and stops at 4, giving index 1, so one item.
int LootBox::GenerateRandom() {
    const float r = engine::Random::Range(0.0f, _totalWeights);
    float sum = 0;
    for (size_t k = 0; k < RandomNumberWeights.size(); ++k) {
        sum += RandomNumberWeights[k].weight;
        if (r <= sum) return static_cast<int>(k);
    }
    // Reached with an empty weight list, which means no items.
    return 0;
}

RandomItem LootBox::GenerateRandomItem() {
    if (!lootPoor) return {};
    const float r = engine::Random::Range(0.0f, _totalItemWeights);
    float sum = 0;
    for (const RandomItem& entry : lootPoor->randomItems) {
        sum += entry.RandomWeight;
        if (r <= sum) return entry;
    }
    return {};
}

void LootBox::GenerateItems() {
    // The totals are rebuilt on each run, so weights changed since the last one count.
    _totalWeights = 0;
    for (const RandomNumber& n : RandomNumberWeights)
        _totalWeights += n.weight;
    _totalItemWeights = 0;
    if (lootPoor)
        for (const RandomItem& entry : lootPoor->randomItems)
            _totalItemWeights += entry.RandomWeight;

    // The level checks that a crate has a slot for its largest count; a crate made in code may not.
    const int count = std::min(GenerateRandom(), HaveAllNumber());
    for (int i = 0; i < count; ++i) {
        const RandomItem drawn = GenerateRandomItem();
        // A draw without a record still uses up its slot, which gets an empty entity.
        if (!drawn.itemDB) {
            itemEntities[static_cast<size_t>(i)] = Item::NewItemEntity();
            continue;
        }
        const int amount = engine::Random::Range(1, drawn.MaxVolume);
        itemEntities[static_cast<size_t>(i)] = Item::NewItemEntity(drawn.itemDB, amount);
    }
}

void LootBox::GenerateRandomNumber() {
    float weights = 0;
    for (const RandomNumber& n : RandomNumberWeights)
        weights += n.weight;
    for (RandomNumber& n : RandomNumberWeights) {
        // Weights 1 and 3 give 25 and 75; a zero total gives 0 instead of dividing by zero.
        n.probability = weights > 0 ? n.weight / weights * 100 : 0;
        engine::Log::Debug(std::to_string(n.probability));
    }
    if (!lootPoor) return;
    // The pool is shared by every crate naming it; the percentages are the same for all of them.
    std::vector<RandomItem>& items = lootPoor->randomItems;
    float itemWeights = 0;
    for (const RandomItem& entry : items)
        itemWeights += entry.RandomWeight;
    for (RandomItem& entry : items) {
        entry.RandomValue = itemWeights > 0 ? entry.RandomWeight / itemWeights * 100 : 0;
        engine::Log::Debug(std::to_string(entry.RandomValue));
    }
}

} // namespace Quarn::CanInteractive
