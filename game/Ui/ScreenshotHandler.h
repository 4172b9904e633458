#pragma once
// Writes the main camera's view to "<data folder>/screenshot.png" when the screenshot key goes down.
#include "engine/core/Component.h"
#include "engine/input/Input.h"

#include <string>

class ScreenshotHandler : public engine::Component {
public:
    ScreenshotHandler();

    engine::Key screenshotKey;

    // Renders, encodes and writes the screenshot; false (with a log line) when any step fails.
    bool TakeScreenshot();
    static std::string ScreenshotPath();

protected:
    void Update() override;
};
