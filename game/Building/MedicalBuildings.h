#pragma once
// Heals everyone standing in its radius, whatever their side, while it is live.
#include "engine/core/Layers.h"
#include "game/Building/Building.h"

#include <vector>

namespace Quarn::Building {

class MedicalBuildings : public Building {
public:
    // Fraction of full health restored per second.
    float SecondRecoveryPer = 0.05f;
    float RecoveryRadius = 6;
    engine::LayerMask RecoveryLayer;

    // A copy handed out again by its pool forgets who it found where it stood before.
    void InitBuilding() override;
    void RecoveryRayCheck();
    void Recovery();
    const std::vector<engine::Ref<engine::Collider>>& checkColliders() const { return CheckColliders; }

protected:
    void Update() override;

private:
    // Weak: the list lives until the next check, and a collider may go away before then.
    std::vector<engine::Ref<engine::Collider>> CheckColliders;
    std::vector<engine::Collider*> found_;
};

} // namespace Quarn::Building
