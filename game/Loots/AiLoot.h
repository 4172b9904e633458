#pragma once
#include "engine/core/Component.h"
#include "game/Loots/AiRandomLoot.h"

#include <vector>

namespace Quarn::Loots {

// Drops weighted random loot from named pools, usually when its creature dies.
class AiLoot : public engine::Component {
public:
    std::vector<AiRandomLoot> AiRandoms;

    void SpawnLoot();
    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Loots
