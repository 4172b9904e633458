#pragma once
// One page of the building menu; remembers which of its cards is selected.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace Quarn::Ui {

class BuildingUiClick;

class BaseBuildingUi : public engine::Component {
public:
    std::vector<engine::Ref<BuildingUiClick>> buildingUiClicks;
    engine::Ref<BuildingUiClick> CurbuildingUiClick;

    void SelectBuilding(BuildingUiClick& buildingUiClick);
};

} // namespace Quarn::Ui
