/*
 * Pairs a loot pool's name with its weight in a draw.
 */
#pragma once
#include <string>

namespace Quarn::Loots {

struct AiRandomLoot {
    std::string LootPoolName;
    int Weight = 0;
};

} // namespace Quarn::Loots
