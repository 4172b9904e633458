#pragma once
// A building that adds gold and wood every second from its placement until its object goes inactive.
#include "game/Building/Building.h"

namespace Quarn::Building {

class ResourceBuilding : public Building {
public:
    bool OpenResource = false;

    void AddResource();

protected:
    void LateUpdate() override;

private:
    float time = 0;
};

} // namespace Quarn::Building
