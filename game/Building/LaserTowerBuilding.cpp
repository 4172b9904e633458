/*
 * Adds instant damage and beams to the common tower step. The base step picks the target, calls
 * Attack when the cooldown has passed and sets the state, so it must run before the effect is
 * switched by that state. The beams get new end points only on a shot, not on each frame.
 */
#include "game/Building/LaserTowerBuilding.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "game/Ai/QAIBase.h"

#include <cmath>

namespace Quarn::Building {

void LaserTowerBuilding::TowerStep() {
    TowerBuilding::TowerStep();
    if (!ActiveTower) return;
    engine::GameObject* fx = LaserFireVfx.Get();
    if (!fx) return;
    const bool show = CurTowerState == TowerState::Attack;
    if (fx->activeSelf() != show) fx->SetActive(show);
}

void LaserTowerBuilding::Attack() {
    engine::GameObject* target = Target.Get();
    const TowerBuildingLevel* T = CurTowerLevel();
    if (!target || !T) return;
    for (const engine::Ref<engine::LineRenderer>& line : {Line1, Line2})
        if (engine::LineRenderer* beam = line.Get()) {
            if (beam->positionCount() < 2) beam->SetPositionCount(2);
            beam->SetPosition(1, MuzzlePosition());
            beam->SetPosition(0, target->transform().position() + LookAtOffest);
        }
    if (!FireSound.empty()) scene().Service<engine::AudioManager>().PlayAt(FireSound, transform().position(), 1);
    Ai::QAIBase* agent = target->GetComponent<Ai::QAIBase>();
    // The base step checks the target only on update frames, so it may have died or been pooled
    // since. Damage loses its fraction: 12.8 strikes for 12.
    if (agent && agent->CurAiState != Ai::AiState::Dead && target->activeInHierarchy())
        Strike(*agent, std::trunc(T->Attack));
}

} // namespace Quarn::Building
