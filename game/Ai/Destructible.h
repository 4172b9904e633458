#pragma once
#include "engine/core/Component.h"

namespace Quarn::Ai {

// The simple damageable: health clamped to 0 .. MaxHealth and a dead flag that never clears.
class Destructible : public engine::Component {
public:
    float CurHealth = 50;
    float MaxHealth = 100;
    bool isDead = false;

    // Negative damage heals, up to MaxHealth.
    virtual void BeAttack(float Damage);

protected:
    void Start() override;
};

} // namespace Quarn::Ai
