#pragma once
// Writes the main camera's view to "<data folder>/screenshot.png" when the screenshot key goes down.
#include "engine/core/Component.h"
#include "engine/input/Input.h"

#include <string>

class ScreenshotHandler : public engine::Component {
public:
    ScreenshotHandler();

    // S unless the scene sets another key.
    engine::Key screenshotKey;

    // The game's handler, on an object of its own. It listens for the dedicated screenshot key (the
    // window maps F12 and P to it): S is also the keyboard stick's "move back", and a picture on every
    // step backwards would be no use.
    static ScreenshotHandler& AddToScene(engine::Scene& scene);

    // Renders, encodes and writes the screenshot; false (with a log line) when any step fails.
    bool TakeScreenshot();
    static std::string ScreenshotPath();

protected:
    void Update() override;
};
