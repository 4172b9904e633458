#pragma once
#include "game/Building/BuildingLevelDB.h"

namespace Quarn::Building {

// A recruit building kind; its details panel hires mercenaries.
class RecruitBuildingDB : public BuildingLevelDB {};

} // namespace Quarn::Building
