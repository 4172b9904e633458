#pragma once
#include <vector>

namespace Quarn::Ai {

// Levelling data carried by agents; nothing applies it yet.
struct AILevelDB {
    std::vector<float> AILevelAmounts;
    float Health = 0;
    float Attack = 0;
};

} // namespace Quarn::Ai
