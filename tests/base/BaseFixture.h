/*
 * Gives each base test a fully loaded level in which the player has already landed, so a test body
 * can start placing buildings at once. Build looks a kind up in the catalogue, hands it to the
 * building manager and fetches the result back as the manager's last built one. Stocks and tips
 * are read from the game's own singletons, so tests see the same state as the game code.
 */
#pragma once
// The default level with its base loaded, and helpers to build through the building manager the way
// the building screens do.
#include "engine/assets/Json.h"
#include "engine/nav/NavWorld.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/BuildingManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Ui/ToolTipsUI.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

namespace base_test {

class BaseLevel : public testing_support::SceneFixture {
protected:
    BaseLevel() {
        engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
        {
            // The inner braces end the build scope before the first frame is stepped.
            engine::Scene::BuildScope scope(scene());
            Quarn::Level::BuildLevelFile(scene());
        }
        testing_support::JumpAndLand(scene(), [this] { Step(); });
        Step(2);
    }

    Quarn::Manager::BuildingManager& manager() { return *Quarn::Manager::BuildingManager::_Instance; }
    Quarn::Manager::ResourceManager& stocks() { return *Quarn::Manager::ResourceManager::_Instance; }
    // Throws on an unknown name, so a misspelled kind ends the test with that name instead of a
    // null dereference.
    const Quarn::Building::BuildingLevelDB& kind(std::string_view name) {
        const Quarn::Building::BuildingLevelDB* data = scene().Service<Quarn::Building::BuildingCatalogue>().Data(name);
        if (!data) throw std::runtime_error("no building kind " + std::string(name));
        return *data;
    }
    void SetStocks(float gold, float wood, float power) {
        stocks().PlayeGold = gold;
        stocks().PlayeWood = wood;
        stocks().PlayePower = power;
    }
    // Builds at level 0 through the manager, as the confirm button does; null when refused.
    Quarn::Building::Building* Build(std::string_view name, engine::Vector3 at, float yaw = 0) {
        if (!manager().Building(at, kind(name), 0, {0, yaw, 0})) return nullptr;
        return manager().LastBuilt();
    }
    std::string LastTip() const {
        const Quarn::Ui::ToolTipsUI* tips = Quarn::Ui::ToolTipsUI::Instance;
        return tips ? tips->LastInfo : std::string();
    }
    // Without a tips panel the count is 0, so tests compare differences.
    int TipCount() const {
        const Quarn::Ui::ToolTipsUI* tips = Quarn::Ui::ToolTipsUI::Instance;
        return tips ? tips->ShownCount : 0;
    }
};

} // namespace base_test
