/*
 * Turns the object each frame toward the current target of the shooter found on it or above it.
 */
#include "game/Vehicle/AutoRotateTarget.h"

#include "engine/core/GameObject.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/TDCharacterShooter.h"

namespace Quarn::Vehicle {

void AutoRotateTarget::Start() {
    if (!characterShooter) characterShooter = gameObject().GetComponentInParent<Controller::TDCharacterShooter>(true);
}

void AutoRotateTarget::Update() {
    const Controller::TDCharacterShooter* shooter = characterShooter.Get();
    const Ai::QAIBase* target = shooter ? shooter->CurTarget.Get() : nullptr;
    if (!target) return;
    transform().LookAt(target->transform().position());
    // LookAt also tilts toward a higher or lower target. Keeping the yaw alone turns angles of
    // (20, 90, 0) into (0, 90, 0).
    transform().SetEulerAngles({0, transform().eulerAngles().y, 0});
}

} // namespace Quarn::Vehicle
