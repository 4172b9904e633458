/*
 * A shown video uses up the loaded one, Advance counts it down, and either Finish or Close ends it
 * and loads the next. Finish alone reports a reward.
 */
#include "engine/ads/SimulatedAdProvider.h"

#include <algorithm>

namespace engine::ads {

// Destroying a joinable std::thread terminates the process, so reporters are joined first.
SimulatedAdProvider::~SimulatedAdProvider() { WaitForReports(); }

bool SimulatedAdProvider::Initialise(const AdConfig& config) {
    // Written as a negation so that NaN is refused along with negative lengths.
    if (!(config.seconds >= 0)) return false;
    seconds_ = config.seconds;
    initialised_ = true;
    LoadRewardedVideo();
    return true;
}

void SimulatedAdProvider::LoadRewardedVideo() {
    if (initialised_) loaded_ = true;
}

bool SimulatedAdProvider::ShowRewardedVideo(RewardListener listener) {
    if (!loaded_ || showing_) return false;
    loaded_ = false;
    showing_ = true;
    elapsed_ = 0;
    listener_ = std::move(listener);
    // A zero-length advert ends inside this call, without waiting for Advance.
    if (seconds_ <= 0) Finish();
    return true;
}

void SimulatedAdProvider::Advance(float realSeconds) {
    if (!showing_) return;
    elapsed_ += realSeconds;
    if (elapsed_ >= seconds_) Finish();
}

float SimulatedAdProvider::SecondsLeft() const { return showing_ ? std::max(0.0f, seconds_ - elapsed_) : 0; }

bool SimulatedAdProvider::CanClose() const { return showing_ && elapsed_ >= std::min(kCloseDelay, seconds_); }

void SimulatedAdProvider::Close() {
    if (!CanClose()) return;
    showing_ = false;
    listener_ = nullptr;
    LoadRewardedVideo();
}

void SimulatedAdProvider::Finish() {
    showing_ = false;
    // The listener is taken out and the next video loaded before any report, so a listener that
    // runs at once finds the provider ready for another show.
    RewardListener listener = std::move(listener_);
    listener_ = nullptr;
    LoadRewardedVideo();
    if (!listener) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads: the report comes at once, as a thread that ran at once would bring it.
    listener(true);
#else
    std::lock_guard lock(threadsMutex_);
    reporters_.emplace_back([listener = std::move(listener)] { listener(true); });
#endif
}

void SimulatedAdProvider::WaitForReports() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        // Swapped out under the lock but joined outside it, so Finish can still add a reporter
        // meanwhile.
        threads.swap(reporters_);
    }
    for (std::thread& t : threads) t.join();
}

} // namespace engine::ads
