#pragma once
// A building that adds gold and wood every second from its placement until its object goes inactive.
#include "game/Building/Building.h"

namespace Quarn::Building {

class ResourceBuilding : public Building {
public:
    bool OpenResource = false;

    // A copy handed out again by its pool counts its first second from its new placement.
    void InitBuilding() override;
    void AddResource();

protected:
    void LateUpdate() override;

private:
    float time = 0;
};

} // namespace Quarn::Building
