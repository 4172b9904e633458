/*
 * Advances the shared clocks once per frame; game time adds the scaled delta, so a time scale of 0
 * stops it while real time runs on.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    fixedDeltaTime_ = 0.02f;
    gameTime_ = realTime_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
    inFixedStep_ = false;
}

void Time::BeginFrame(float unscaledDelta) {
    ++frameCount_;
    unscaledDeltaTime_ = unscaledDelta;
    deltaTime_ = unscaledDelta * timeScale_;
    gameTime_ += deltaTime_;
    realTime_ += unscaledDelta;
}

} // namespace engine
