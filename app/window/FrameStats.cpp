/*
 * Adds up each frame's time and renderer figures as running sums and maxima, without keeping
 * single frames, and turns them into averages and peaks on request. Report changes nothing, so it
 * can be called midway and again later.
 */
#include "app/window/FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace holdout::window {

void FrameStats::Add(double frameMs, const FrameRenderStats& frame) {
    ++frames_;
    frameSum_ += frameMs;
    frameWorst_ = std::max(frameWorst_, frameMs);
    cpuSum_ += frame.cpuMilliseconds;
    cpuWorst_ = std::max(cpuWorst_, frame.cpuMilliseconds);
    // frames_ is already counted up, so the first frame fails this test. CPU times of 9, 2 and 3
    // ms give a worst of 9 and a later worst of 3; a single frame leaves it at 0.
    if (frames_ > 1) cpuWorstLater_ = std::max(cpuWorstLater_, frame.cpuMilliseconds);
    drawSum_ += frame.drawCalls;
    drawMost_ = std::max(drawMost_, frame.drawCalls);
    instanceSum_ += frame.instancesDrawn;
    culledSum_ += frame.renderersCulled;
    casterSum_ += frame.shadowCasters;
}

std::string FrameStats::Report() const {
    // Dividing by 1 when no frame was added makes the averages 0 instead of NaN.
    const double n = frames_ > 0 ? static_cast<double>(frames_) : 1.0;
    char text[640];
    std::snprintf(text, sizeof text,
                  "frames: %lld\n"
                  "frame time: average %.2f ms, worst %.2f ms\n"
                  "draw calls per frame: average %.1f, most %d\n"
                  "renderer CPU time: average %.3f ms, worst %.3f ms, worst after the first frame %.3f ms\n"
                  "mesh instances drawn per frame: average %.1f; culled renderers per frame: average %.1f; "
                  "shadow casters per frame: average %.1f\n",
                  static_cast<long long>(frames_), frameSum_ / n, frameWorst_,
                  static_cast<double>(drawSum_) / n, drawMost_, cpuSum_ / n, cpuWorst_, cpuWorstLater_,
                  static_cast<double>(instanceSum_) / n, static_cast<double>(culledSum_) / n,
                  static_cast<double>(casterSum_) / n);
    return text;
}

} // namespace holdout::window
