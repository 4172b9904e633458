/*
 * Answers display queries from the installed device, or from the recorded size without one, and
 * changes the resolution after checking its range.
 */
#include "engine/core/Screen.h"

namespace engine {

Resolution Screen::currentResolution() {
    if (device_) return device_->DisplayResolution();
    return {width_, height_, 60};
}

std::vector<Resolution> Screen::resolutions() {
    if (device_) return device_->DisplayModes();
    return {currentResolution()};
}

bool Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    // A refusal returns before SetSize, so the recorded size stays unchanged.
    if (device_ && !device_->Apply(width, height, fullScreen)) return false;
    SetSize(width, height, fullScreen);
    return true;
}

} // namespace engine
