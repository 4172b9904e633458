/*
 * Shows a pooled text label above a target. The pool manager is asked for the pool by name on each
 * call, so a changed PoolName takes effect at once, and a missing manager, pool or label ends the
 * call without a message.
 */
#include "game/Manager/CombatTextManager.h"

#include "engine/core/Instance.h"
#include "engine/core/Transform.h"
#include "game/Manager/PoolManager.h"
#include "game/Ui/CombatText.h"

namespace Quarn::Manager {

CombatTextManager::CombatTextManager() {
    engine::ClaimInstance(Instance, this);
}

CombatTextManager::~CombatTextManager() {
    engine::ReleaseInstance(Instance, this);
}

void CombatTextManager::CreateCombatText(const engine::Transform& target, const std::string& text) {
    PoolManager* pools = PoolManager::Instace;
    engine::ObjectPool* pool = pools ? pools->GetPoolgByName(PoolName) : nullptr;
    if (!pool) return;
    engine::GameObject* label =
        pool->Spawn(target.position() + Offest, engine::Quaternion::Identity(), &transform());
    if (!label) return;
    if (auto* combat = label->GetComponent<Ui::CombatText>()) {
        // Converted to this manager's local space, the space of the transform handed to Spawn;
        // Offest is not part of this height.
        combat->BaseHeight = transform().InverseTransformPoint(target.position()).y;
        combat->TextStart(text, textColor, TextSize);
    }
}

} // namespace Quarn::Manager
