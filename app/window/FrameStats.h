#pragma once
// Frame-time and renderer figures gathered over a run and printed at exit (--stats).
#include <cstdint>
#include <string>

namespace holdout::window {

class FrameStats {
public:
    void Add(double frameMilliseconds, int drawCalls, double rendererCpuMilliseconds, int instances,
             int culled);
    std::string Report() const;
    int64_t frames() const { return frames_; }

private:
    int64_t frames_ = 0;
    double frameSum_ = 0, frameWorst_ = 0;
    double cpuSum_ = 0, cpuWorst_ = 0;
    int64_t drawSum_ = 0;
    int drawMost_ = 0;
    int64_t instanceSum_ = 0, culledSum_ = 0;
};

} // namespace holdout::window
