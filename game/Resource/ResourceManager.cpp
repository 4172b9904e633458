/*
 * Holds the player's stocks and answers whether a cost can be met. The instance is claimed in the
 * constructor and released in the destructor. Checking and spending are separate steps, so a
 * caller asks CheckResourceEnough before passing a negative quantity to ChangeResource.
 */
#include "game/Resource/ResourceManager.h"

#include "engine/core/Instance.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace Quarn::Manager {

ResourceManager::ResourceManager() {
    engine::ClaimInstance(_Instance, this);
}

ResourceManager::~ResourceManager() {
    engine::ReleaseInstance(_Instance, this);
}

void ResourceManager::ChangeResource(ResourceType resourceType, float Quantity) {
    // A quantity that is not a number would poison the stock for the rest of the game.
    if (std::isnan(Quantity)) return;
    switch (resourceType) {
    case ResourceType::Gold:
        // Overspending is cut off, not refused: 30 gold with a Quantity of -50 ends at 0.
        PlayeGold = engine::Mathf::Clamp(PlayeGold + Quantity, 0.0f, MaxGold);
        break;
    case ResourceType::Wood:
        PlayeWood = engine::Mathf::Clamp(PlayeWood + Quantity, 0.0f, MaxWood);
        break;
    case ResourceType::Power:
        PlayePower += Quantity;
        break;
    case ResourceType::Population:
        PlayeHouse = engine::Mathf::Clamp(PlayeHouse + Quantity, 0.0f, MaxHouse);
        break;
    }
}

float ResourceManager::GetResourceNumber(ResourceType resourceType) const {
    switch (resourceType) {
    case ResourceType::Gold:
        return PlayeGold;
    case ResourceType::Wood:
        return PlayeWood;
    case ResourceType::Power:
        return PlayePower;
    case ResourceType::Population:
        return PlayeHouse;
    }
    return 0;
}

bool ResourceManager::CheckResourceEnough(ResourceType resourceType, int ResourceQuantity) const {
    // This matters for power, whose balance can be negative: at -5, a cost of 0 still passes.
    if (ResourceQuantity == 0) return true;
    return GetResourceNumber(resourceType) >= static_cast<float>(ResourceQuantity);
}

bool ResourceManager::CheckResourceEnough(float Gold, float Wood, float Power) const {
    return Gold <= PlayeGold && Wood <= PlayeWood && Power <= PlayePower;
}

} // namespace Quarn::Manager
