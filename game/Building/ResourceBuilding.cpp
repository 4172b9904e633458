/*
 * Runs a one-second timer in LateUpdate, leaving Update to the base building's own step, and pays
 * out the current level's gold and wood each time it fires. Each payout shows a label and goes to
 * the stock through the building manager, or straight to the stock when there is no manager.
 */
#include "game/Building/ResourceBuilding.h"

#include "engine/core/Time.h"
#include "game/Manager/BuildingManager.h"
#include "game/Ui/ResourceUiManager.h"

namespace Quarn::Building {
namespace {

// Shows "+amount" over the building and adds it to the stock, past the cap.
void Produce(engine::Vector3 at, int amount, Manager::ResourceManager::ResourceType type) {
    if (Ui::ResourceUiManager* labels = Ui::ResourceUiManager::Instance) {
        std::string text = "+";
        text += std::to_string(amount);
        labels->CreateTDText(at, text, type);
    }
    if (Manager::BuildingManager* m = Manager::BuildingManager::_Instance)
        m->Produce(type, static_cast<float>(amount));
    else if (Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance)
        (type == Manager::ResourceManager::ResourceType::Gold ? stocks->PlayeGold : stocks->PlayeWood) +=
            static_cast<float>(amount);
}

} // namespace

void ResourceBuilding::InitBuilding() {
    Building::InitBuilding();
    time = 0;
}

void ResourceBuilding::LateUpdate() {
    // While production is off the timer stands still and keeps the part of a second already
    // counted.
    if (!OpenResource) return;
    time += engine::Time::DeltaTime();
    // At 0.98 a frame of 0.05 reaches 1.03: one payout, and the next second starts from 0.
    if (time < 1) return;
    // The excess is dropped: a long frame produces once.
    time = 0;
    AddResource();
}

void ResourceBuilding::AddResource() {
    using Resource = Manager::ResourceManager::ResourceType;
    // A building without valid level data gets an empty level here, whose zero amounts produce
    // nothing.
    const BuildingLevel& L = CurrentLevel();
    if (L.ProduceGold > 0) Produce(transform().position(), L.ProduceGold, Resource::Gold);
    if (L.ProduceWood >= 1) Produce(transform().position(), L.ProduceWood, Resource::Wood);
}

} // namespace Quarn::Building
