#pragma once
// A tower that hits at once, drawing two beams from its muzzle to the target.
#include "game/Building/TowerBuilding.h"

namespace engine {
class LineRenderer;
}

namespace Quarn::Building {

class LaserTowerBuilding : public TowerBuilding {
public:
    // Shown only while the tower attacks.
    engine::Ref<engine::GameObject> LaserFireVfx;
    engine::Ref<engine::LineRenderer> Line1, Line2;

    void Attack() override;
    // The tower's step, then the firing effect shown exactly while it attacks.
    void TowerStep() override;
};

} // namespace Quarn::Building
