#pragma once
#include "engine/core/Component.h"
#include "game/Factions/Faction.h"

#include <vector>

namespace Quarn::Factions {

// The scene's table of who fights whom.
class FactionsManager : public engine::Component {
public:
    static inline FactionsManager* Instance = nullptr;

    FactionsManager();
    ~FactionsManager() override;

    std::vector<Faction> AllFactions;

    // The first record for `factions`; null when the table has none.
    const Faction* GetFaction(Factions factions) const;
};

} // namespace Quarn::Factions
