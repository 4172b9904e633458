#pragma once
#include "engine/core/Component.h"

namespace Quarn::Community {

// The stocks and daily use of a settlement's supplies. Data only: nothing reads it yet.
class Community : public engine::Component {
public:
    float FoodStock = 0, WaterStock = 0, DrugStock = 0, BuildingMaterialsStock = 0, PartStock = 0, FuelStock = 0;
    float FoodConsume = 0, WaterConsume = 0, DrugConsume = 0, BuildingMaterialsConsume = 0, PartConsume = 0,
          FuelConsume = 0;
};

} // namespace Quarn::Community
