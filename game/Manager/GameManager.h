#pragma once
#include "engine/core/Component.h"
#include "game/Manager/TagLayerManager.h"

#include <string>

namespace Quarn::Manager {

// Knows the player, the terrain and the surface tags of the scene.
class GameManager : public engine::Component {
public:
    static inline GameManager* Instance = nullptr;

    GameManager();
    ~GameManager() override;

    engine::Ref<TagLayerManager> tagLayerManager; // null again once the manager is gone
    engine::Ref<engine::GameObject> CurTerrain;
    // What the player controls: the character, or the vehicle while driving.
    engine::Ref<engine::GameObject> Player;
    // The level's own name, as the player reads it.
    std::string levelName;

    void SetPlayer(engine::GameObject* player) { Player = player; }

protected:
    void Start() override;
};

} // namespace Quarn::Manager
