/*
 * Polls the escape key once a frame and quits on the frame it goes down.
 */
#include "game/Other/QuitApp.h"

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"

namespace ScreenDamageSpace {

void QuitApp::Update() {
    if (engine::Input::GetKeyDown(engine::Key::Escape)) engine::Application::Quit();
}

} // namespace ScreenDamageSpace
