/*
 * Fills a behavior tree registry with the game's tasks. Each string is the key its class is
 * registered under, so changing one cuts off the trees that use that name, and a new task needs
 * its own entry here.
 */
#include "game/Tasks/QTasks.h"

#include "game/Tasks/QAttack.h"
#include "game/Tasks/QCanCombat.h"
#include "game/Tasks/QCheckAiActive.h"
#include "game/Tasks/QCheckAiState.h"
#include "game/Tasks/QCheckMission.h"
#include "game/Tasks/QHaveTarget.h"
#include "game/Tasks/QSeeTarget.h"
#include "game/Tasks/QSeek.h"

void RegisterQTasks(engine::bt::TaskRegistry& registry) {
    registry.Register<QSeeTarget>("QSeeTarget");
    registry.Register<QSeek>("QSeek");
    registry.Register<QAttack>("QAttack");
    registry.Register<QCanCombat>("QCanCombat");
    registry.Register<QCheckAiActive>("QCheckAiActive");
    registry.Register<QCheckAiState>("QCheckAiState");
    registry.Register<QCheckMission>("QCheckMission");
    registry.Register<QHaveTarget>("QHaveTarget");
}
