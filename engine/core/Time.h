#pragma once
// Frame and game time. The frame loop (Scene::Step) drives it; game code only reads it.
#include <cstdint>

namespace engine {

class Time {
public:
    // Scaled seconds of this frame; inside FixedUpdate, the fixed step.
    static float DeltaTime() { return inFixedStep_ ? fixedDeltaTime_ * timeScale_ : deltaTime_; }
    static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
    static float FixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
    // Scaled seconds since the game began.
    static double GameTime() { return gameTime_; }
    // Real seconds since the game began, unaffected by the time scale.
    static double RealTime() { return realTime_; }
    static float TimeScale() { return timeScale_; }
    static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static int64_t FrameCount() { return frameCount_; }
    static bool InFixedStep() { return inFixedStep_; }

    // For the frame loop and tests.
    static void Reset();
    static void BeginFrame(float unscaledDelta);
    static void SetInFixedStep(bool on) { inFixedStep_ = on; }

private:
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline double gameTime_ = 0;
    static inline double realTime_ = 0;
    static inline float timeScale_ = 1;
    static inline int64_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
};

} // namespace engine
