/*
 * Passes itself to ClaimInstance and ReleaseInstance over its lifetime and finds factions by
 * linear scan; returned pointers aim into AllFactions, so resizing that vector can invalidate
 * them.
 */
#include "game/Factions/FactionsManager.h"

#include "engine/core/Instance.h"

namespace Quarn::Factions {

FactionsManager::FactionsManager() { engine::ClaimInstance(Instance, this); }
FactionsManager::~FactionsManager() { engine::ReleaseInstance(Instance, this); }

const Faction* FactionsManager::GetFaction(Factions factions) const {
    for (const Faction& f : AllFactions)
        if (f.factions == factions) return &f;
    return nullptr;
}

} // namespace Quarn::Factions
