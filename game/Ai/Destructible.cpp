#include "game/Ai/Destructible.h"

#include "engine/math/Mathf.h"

#include <cmath>

namespace Quarn::Ai {

void Destructible::Start() {
    if (CurHealth == 0) isDead = true;
}

void Destructible::BeAttack(float Damage) {
    // A damage that is not a number would leave the health unreadable for good.
    if (isDead || std::isnan(Damage)) return;
    CurHealth = engine::Mathf::Clamp(CurHealth - Damage, 0.0f, MaxHealth);
    if (CurHealth <= 0) isDead = true;
}

} // namespace Quarn::Ai
