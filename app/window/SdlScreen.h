#pragma once
// The window as the game's screen: resolution and full-screen changes applied to the SDL window at once.
#include "engine/core/Screen.h"

#include <SDL.h>

namespace holdout::window {

class SdlScreen final : public engine::ScreenDevice {
public:
    explicit SdlScreen(SDL_Window* window) : window_(window) {}
    bool Apply(int width, int height, bool fullScreen) override;
    engine::Resolution DisplayResolution() const override;
    std::vector<engine::Resolution> DisplayModes() const override;

private:
    SDL_Window* window_;
};

} // namespace holdout::window
