#pragma once
// Frame-time and renderer figures gathered over a run and printed at exit (--stats).
#include <cstdint>
#include <string>

namespace holdout::window {

// What the renderer did in one frame.
struct FrameRenderStats {
    int drawCalls = 0;
    int instancesDrawn = 0; // mesh instances in the main pass
    int renderersCulled = 0;
    int shadowCasters = 0;      // mesh instances in the shadow pass
    double cpuMilliseconds = 0; // culling, posing, instance, particle and UI buffers, before any GL call
};

class FrameStats {
public:
    void Add(double frameMilliseconds, const FrameRenderStats& frame);
    std::string Report() const;
    int64_t frames() const { return frames_; }

private:
    int64_t frames_ = 0;
    double frameSum_ = 0, frameWorst_ = 0;
    double cpuSum_ = 0, cpuWorst_ = 0;
    double cpuWorstLater_ = 0; // after the first frame, which sorts the scene's renderers into models
    int64_t drawSum_ = 0;
    int drawMost_ = 0;
    int64_t instanceSum_ = 0, culledSum_ = 0, casterSum_ = 0;
};

} // namespace holdout::window
