#pragma once
#include "engine/bt/BehaviorTree.h"

// Registers the game's tasks (QSeeTarget, QSeek, QAttack, QCanCombat, QCheckAiActive, QCheckAiState,
// QCheckMission, QHaveTarget) by class name; trees that use them load only after this.
void RegisterQTasks(engine::bt::TaskRegistry& registry = engine::bt::TaskRegistry::Global());
