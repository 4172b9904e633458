#pragma once
// The building kinds of a level, read from content/buildings/ when the level loads: each kind's data
// (owned here for the scene's life), the menu page it belongs to and its single-level record.
#include "engine/core/Scene.h"
#include "game/Building/BuildingData.h"
#include "game/Building/BuildingLevelDB.h"
#include "game/Building/GroceryStorLevel1DB.h"
#include "game/Sound/SoundDB.h"
#include "game/VFX/BuildingVFXDB.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Building {

class BuildingCatalogue final : public engine::SceneService {
public:
    explicit BuildingCatalogue(engine::Scene&) {}

    struct Kind {
        std::string name; // template and build pool name; also the kind's name in the summary
        std::string page; // "base", "turret" or "wall": the building menu page
        std::shared_ptr<BuildingLevelDB> data;
        // The kind's single-level record, when the level has records.
        const BuildingData* record = nullptr;
        // The store's rates; only the store has them.
        std::shared_ptr<const GroceryStorLevel1DB> store;
    };
    std::vector<Kind> kinds;
    // Effect and sound sets the kinds point at.
    std::vector<std::unique_ptr<VFX::BuildingVFXDB>> effectSets;
    std::vector<std::unique_ptr<Sound::SoundDB>> soundSets;
    std::vector<std::unique_ptr<BuildingData>> records;

    const Kind* Find(std::string_view name) const {
        for (const Kind& k : kinds)
            if (k.name == name) return &k;
        return nullptr;
    }
    const BuildingLevelDB* Data(std::string_view name) const {
        const Kind* k = Find(name);
        return k ? k->data.get() : nullptr;
    }
};

} // namespace Quarn::Building
