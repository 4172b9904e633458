#pragma once
// The screen the game draws on: its size, full screen or not, the display's resolutions, and changing
// them at run time. The windowed game installs a device that changes its window at once (the next frame
// is drawn at the new size); without one (headless, tests) a change is only recorded.
#include <vector>

namespace engine {

struct Resolution {
    int width = 0, height = 0;
    int refreshRate = 0; // Hz, 0 when not known
    bool operator==(const Resolution&) const = default;
};

class ScreenDevice {
public:
    virtual ~ScreenDevice() = default;
    // Resizes the window, or switches to full screen at that size; false when the system refuses.
    virtual bool Apply(int width, int height, bool fullScreen) = 0;
    // The display's current mode, and every mode it offers (largest first).
    virtual Resolution DisplayResolution() const = 0;
    virtual std::vector<Resolution> DisplayModes() const = 0;
};

class Screen {
public:
    static constexpr int kMaxSide = 16384;

    // The size the game draws at, in pixels.
    static int width() { return width_; }
    static int height() { return height_; }
    static bool fullScreen() { return fullScreen_; }
    // The display's mode; without a device, the drawing size at 60 Hz.
    static Resolution currentResolution();
    static std::vector<Resolution> resolutions();
    // Changes the drawing size and full-screen state at once. False, changing nothing, for a side outside
    // 1..kMaxSide or a change the system refuses.
    static bool SetResolution(int width, int height, bool fullScreen);

    // The windowed game: installs its device and reports the size it draws at every frame.
    static void SetDevice(ScreenDevice* device) { device_ = device; }
    static void SetSize(int width, int height, bool fullScreen) {
        width_ = width;
        height_ = height;
        fullScreen_ = fullScreen;
    }

private:
    static inline ScreenDevice* device_ = nullptr;
    static inline int width_ = 1280, height_ = 720;
    static inline bool fullScreen_ = false;
};

} // namespace engine
