#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"

namespace engine {
class Image;
}

namespace Quarn::Manager {

// Loads scenes behind a fade to black, and quits the game.
class QSceneManager : public engine::Component {
public:
    static inline QSceneManager* instance = nullptr;

    QSceneManager();
    ~QSceneManager() override;

    // Full-screen curtain; starts fully transparent.
    engine::Ref<engine::Image> Blackground;
    // Raised when the curtain is black, a frame before the load starts (the loading panel shows itself).
    engine::EventHook<> LoadStartEvent;

    // Fades the curtain to black over about two seconds of game time, then loads the scene.
    void LoadScene(int SceneIndex);
    void LeaveGame();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

private:
    engine::Routine FadeAndLoad(int SceneIndex);
};

} // namespace Quarn::Manager
