#pragma once
// The built-in advert provider: a "video" of AdConfig::seconds of real time with a countdown, which may
// be closed once CloseDelay has passed. Closed early it grants nothing; played to its end it reports a
// valid reward from a thread of its own, as a network SDK does. When headless, WaitForReports makes the
// report land on a fixed frame.
#include "engine/ads/AdProvider.h"

#include <mutex>
#include <thread>
#include <vector>

namespace engine::ads {

class SimulatedAdProvider : public AdProvider {
public:
    static constexpr float kCloseDelay = 1.5f;

    ~SimulatedAdProvider() override;

    bool Initialise(const AdConfig& config) override;
    void LoadRewardedVideo() override;
    bool RewardedVideoReady() const override { return loaded_; }
    bool ShowRewardedVideo(RewardListener listener) override;
    void ShowBanner() override { banner_ = true; }
    bool BannerShown() const override { return banner_; }
    void Advance(float realSeconds) override;
    void WaitForReports() override;

    bool Showing() const override { return showing_; }
    float SecondsLeft() const override;
    bool CanClose() const override;
    void Close() override;

private:
    void Finish();

    float seconds_ = 3;
    bool initialised_ = false;
    bool loaded_ = false;
    bool banner_ = false;
    bool showing_ = false;
    float elapsed_ = 0;
    RewardListener listener_;
    std::mutex threadsMutex_;
    std::vector<std::thread> reporters_;
};

} // namespace engine::ads
