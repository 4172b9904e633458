#pragma once
// A crate that fills itself with random loot when it wakes: first how many items (a weighted pick of a
// count), then each item from the crate's pool.
#include "game/CanInteractive/Box.h"
#include "game/CanInteractive/LootPoor.h"

#include <memory>
#include <vector>

namespace Quarn::CanInteractive {

struct RandomNumber {
    float weight = 0;
    // Share of all weights in percent, for display.
    float probability = 0;
};

class LootBox : public Box {
public:
    LootBox() { interactiveType = InteractiveType::Loot; }

    // Entry k is the weight of the crate holding exactly k items.
    std::vector<RandomNumber> RandomNumberWeights;
    std::shared_ptr<LootPoor> lootPoor;
    bool OpenGenerateLoot = true;
    float _totalWeights = 0;
    float _totalItemWeights = 0;

    // Generates the contents when OpenGenerateLoot is set.
    void Init() override;
    // How many items: the first count whose running weight reaches a draw from [0, total].
    int GenerateRandom();
    // One pool entry, drawn the same way; an entry without record when none is reached.
    RandomItem GenerateRandomItem();
    void GenerateItems();
    // Fills the display percentages and logs them.
    void GenerateRandomNumber();
};

} // namespace Quarn::CanInteractive
