#pragma once
// The tower upgrades a level describes, read from its world file: one description per upgrade kind.
#include "engine/core/Scene.h"
#include "game/Intensify/IntensifyEntry.h"
#include "game/Intensify/IntensifyType.h"

#include <string_view>
#include <utility>
#include <vector>

namespace Quarn::Intensify {

// The kinds by their numbers, as content names them.
inline const std::vector<std::string_view> kIntensifyTypeNames = {"TowerAddAttack", "TowerAddArmor",
                                                                  "TowerAdd"};

class IntensifyCatalogue final : public engine::SceneService {
public:
    explicit IntensifyCatalogue(engine::Scene&) {}

    std::vector<std::pair<IntensifyType, IntensifyEntry>> entries;

    const IntensifyEntry* Find(IntensifyType type) const {
        for (const auto& [t, e] : entries)
            if (t == type) return &e;
        return nullptr;
    }
};

} // namespace Quarn::Intensify
