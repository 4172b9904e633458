#include "game/Loots/AiLoot.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/Manager/PoolManager.h"

namespace Quarn::Loots {

// A hit does not advance the running total, so every later entry whose weight reaches the draw drops
// too: one call can drop several items. That is how loot is meant to feel.
void AiLoot::SpawnLoot() {
    int sum = 0;
    for (const AiRandomLoot& e : AiRandoms) sum += e.Weight;
    const int r = engine::Random::Range(0, sum + 1);
    const Manager::PoolManager* pools = Manager::PoolManager::Instace;
    int t = 0;
    for (const AiRandomLoot& e : AiRandoms) {
        if (t <= r && r <= t + e.Weight) {
            if (engine::ObjectPool* pool = pools ? pools->GetPoolgByName(e.LootPoolName) : nullptr)
                pool->Spawn(transform().position(), engine::Quaternion::Identity(), &pool->transform());
        } else {
            t += e.Weight;
        }
    }
}

bool AiLoot::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "SpawnLoot") return false;
    SpawnLoot();
    return true;
}

} // namespace Quarn::Loots
