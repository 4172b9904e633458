#include "game/Manager/QSceneManager.h"

#include "engine/core/Instance.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

#include <string>

namespace Quarn::Manager {

QSceneManager::QSceneManager() {
    engine::ClaimInstance(instance, this);
}
QSceneManager::~QSceneManager() {
    engine::ReleaseInstance(instance, this);
}

void QSceneManager::LoadScene(int SceneIndex) {
    StartCoroutine(FadeAndLoad(SceneIndex), "FadeAndLoad");
}

void QSceneManager::LeaveGame() {
    engine::Application::Quit();
}

engine::Routine QSceneManager::FadeAndLoad(int SceneIndex) {
    engine::Color c = engine::Color::Black().WithAlpha(0);
    float a = 0;
    // Scaled time: a paused game never finishes the fade, so it never leaves the scene behind the pause.
    do {
        a += engine::Time::DeltaTime() * 0.5f;
        c.a = a;
        if (engine::Image* curtain = Blackground.Get()) curtain->SetColor(c);
        co_await engine::Wait::Frame();
    } while (a < 1);
    // A loading panel shows over the black for a frame before the next scene is built.
    if (LoadStartEvent.ListenerCount() > 0) {
        LoadStartEvent.Invoke();
        co_await engine::Wait::Frame();
    }
    if (!engine::SceneManager::LoadSceneAsync(SceneIndex))
        engine::Log::Warning("QSceneManager: no scene with build index " + std::to_string(SceneIndex));
}

bool QSceneManager::OnMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == "LoadScene") {
        if (const int* index = std::get_if<int>(&arg)) LoadScene(*index);
        return true;
    }
    if (name == "LeaveGame") {
        LeaveGame();
        return true;
    }
    return false;
}

} // namespace Quarn::Manager
