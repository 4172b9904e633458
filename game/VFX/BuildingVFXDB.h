#pragma once
#include <string>

namespace Quarn::VFX {

// Pool names of a building's effects.
struct BuildingVFXDB {
    std::string RebackEffect;
    std::string UplevelEffect;
    std::string RepairEffect;
    std::string NormalDamageEffect;
    std::string SeriousDamageEffect;
    std::string DestoryEffect;
    std::string BuildginEffect;
};

} // namespace Quarn::VFX
