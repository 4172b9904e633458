/*
 * Polls the key each frame and turns a press into a PNG file: render the main camera at the
 * input's screen size, encode the image, then write it. A failing stage logs a warning and ends
 * the attempt, so the write is reached only with encoded data.
 */
#include "game/Ui/ScreenshotHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Graphics.h"

#include <filesystem>
#include <system_error>

ScreenshotHandler::ScreenshotHandler() : screenshotKey(engine::Key::S) {}

ScreenshotHandler& ScreenshotHandler::AddToScene(engine::Scene& scene) {
    auto& handler = scene.CreateObject("ScreenshotHandler").AddComponent<ScreenshotHandler>();
    handler.screenshotKey = engine::Key::Screenshot;
    return handler;
}

// The name is fixed, so each screenshot replaces the one before.
std::string ScreenshotHandler::ScreenshotPath() {
    return engine::Application::DataPath() + "/screenshot.png";
}

void ScreenshotHandler::Update() {
    if (engine::Input::GetKeyDown(screenshotKey)) TakeScreenshot();
}

bool ScreenshotHandler::TakeScreenshot() {
    const engine::Vector2 size = engine::Input::screenSize();
    engine::Texture2D image;
    if (!engine::Graphics::RenderMainCamera(static_cast<int>(size.x), static_cast<int>(size.y), image)) {
        engine::Log::Warning("Screenshot failed: nothing can be rendered");
        return false;
    }
    std::vector<uint8_t> png = image.EncodeToPNG();
    if (png.empty()) {
        engine::Log::Warning("Screenshot failed: the image could not be encoded");
        return false;
    }
    const std::string path = ScreenshotPath();
    std::error_code ec;
    // With an error code this call reports failure without throwing. The code is not read, because
    // a missing folder shows up as an error in the write below.
    std::filesystem::create_directories(engine::Application::DataPath(), ec);
    // WriteFileReplacing returns its error as text; an empty string means success.
    if (std::string error = engine::WriteFileReplacing(path, png); !error.empty()) {
        engine::Log::Warning("Screenshot failed: " + error);
        return false;
    }
    engine::Log::Debug("Screenshot saved to: " + path);
    return true;
}
