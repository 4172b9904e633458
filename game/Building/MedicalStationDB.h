#pragma once
#include "game/Building/BuildingLevelDB.h"

namespace Quarn::Building {

// A medical station kind. Healing follows the building's own SecondRecoveryPer.
class MedicalStationDB : public BuildingLevelDB {
public:
    float TreatmentPercentage = 0;
};

} // namespace Quarn::Building
