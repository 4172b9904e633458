/*
 * Carries out resolution and full-screen requests on an SDL window and reports what its display
 * offers. Failed mode changes are logged and returned as false, while the queries fall back to
 * simpler answers. The window is only borrowed, so it must outlive this object.
 */
#include "app/window/SdlScreen.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <string>

namespace holdout::window {

bool SdlScreen::Apply(int width, int height, bool fullScreen) {
    if (!fullScreen) {
        // Flag 0 means windowed. Full screen is left before resizing, because a full-screen window
        // takes its size from the display mode.
        if (SDL_SetWindowFullscreen(window_, 0) != 0) {
            engine::Log::Warning(std::string("cannot leave full screen: ") + SDL_GetError());
            return false;
        }
        SDL_SetWindowSize(window_, width, height);
        return true;
    }
    // Full screen at the display mode nearest the size asked for; where the system offers no such mode
    // (a desktop that will not switch), full screen over the desktop.
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode closest{};
    // SDL returns a negative index on error; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_SetWindowSize(window_, width, height);
    // Each step runs only if the one before succeeded; a failure in the chain falls through to the
    // desktop mode.
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) && SDL_SetWindowDisplayMode(window_, &closest) == 0 &&
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0)
        return true;
    // Success here still returns true, though the picture covers the desktop's size, not the one
    // asked for.
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) return true;
    engine::Log::Warning(std::string("cannot go full screen: ") + SDL_GetError());
    return false;
}

engine::Resolution SdlScreen::DisplayResolution() const {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) != 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // The window's own size stands in for an unreadable display mode, with a refresh rate of
        // 0.
        return {w, h, 0};
    }
    return {mode.w, mode.h, mode.refresh_rate};
}

std::vector<engine::Resolution> SdlScreen::DisplayModes() const {
    std::vector<engine::Resolution> out;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) == 0) out.push_back({mode.w, mode.h, mode.refresh_rate});
    }
    // A failed count is negative and skips the loop, so callers still get at least one entry.
    if (out.empty()) out.push_back(DisplayResolution());
    return out;
}

} // namespace holdout::window
