#pragma once
#include "engine/core/Component.h"

namespace Quarn::Manager {

// The player's stocks of gold, wood, power and population.
class ResourceManager : public engine::Component {
public:
    enum class ResourceType { Gold = 0, Wood = 1, Power = 2, Population = 3 };

    // A cost entry of a building record.
    struct Resource {
        ResourceType resourceType = ResourceType::Gold;
        float ResourceQuantity = 0;
    };

    static constexpr float MaxGold = 1000000;
    static constexpr float MaxWood = 100000;
    static constexpr float MaxHouse = 100;

    static inline ResourceManager* _Instance = nullptr;

    ResourceManager();
    ~ResourceManager() override;

    float PlayeGold = 0;
    float PlayeWood = 0;
    // A balance without bounds: it may go negative.
    float PlayePower = 0;
    float PlayeHouse = 0;

    // Adds `Quantity` (negative to spend) and keeps gold, wood and population within their caps.
    void ChangeResource(ResourceType resourceType, float Quantity);
    void SetPower(float powerAmount) { PlayePower = powerAmount; }
    float GetResourceNumber(ResourceType resourceType) const;
    // True for a quantity of 0 whatever the stock; otherwise whether the stock reaches it.
    bool CheckResourceEnough(ResourceType resourceType, int ResourceQuantity) const;
    bool CheckResourceEnough(float Gold, float Wood, float Power) const;
};

} // namespace Quarn::Manager
