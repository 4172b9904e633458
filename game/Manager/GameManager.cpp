/*
 * Publishes the scene's game manager as the shared instance and logs a debug message at start when
 * no player is assigned.
 */
#include "game/Manager/GameManager.h"

#include "engine/core/Instance.h"
#include "engine/core/Log.h"

namespace Quarn::Manager {

GameManager::GameManager() { engine::ClaimInstance(Instance, this); }
GameManager::~GameManager() { engine::ReleaseInstance(Instance, this); }

void GameManager::Start() {
    if (!Player) engine::Log::Debug("没有指定一个玩家主对象！");
}

} // namespace Quarn::Manager
