/*
 * One process-wide State holds the configuration and the provider in use; Ads replaces them, and
 * AdFront looks the provider up again on each call.
 */
#include "engine/ads/AdProvider.h"

#include "engine/ads/SimulatedAdProvider.h"
#include "engine/core/Log.h"

namespace engine::ads {
namespace {

struct State {
    AdConfig config;
    std::unique_ptr<AdProvider> provider;
    bool configured = false;
};

State& Current() {
    static State state;
    return state;
}

} // namespace

void Ads::Configure(const AdConfig& config) {
    State& s = Current();
    // The old provider is destroyed before its successor is created, so its outstanding reports
    // end first.
    s.provider.reset();
    s.config = config;
    // Set before the early returns, so that "none" or a failed start is remembered and Provider()
    // does not configure again on each call.
    s.configured = true;
    if (config.provider == "none") return;
    if (config.provider != "simulated") {
        Log::Debug("广告服务不可用: " + config.provider);
        return;
    }
    auto provider = std::make_unique<SimulatedAdProvider>();
    if (!provider->Initialise(config)) {
        Log::Debug("广告服务初始化失败");
        return;
    }
    s.provider = std::move(provider);
}

void Ads::SetProvider(std::unique_ptr<AdProvider> provider) {
    State& s = Current();
    s.configured = true;
    s.provider.reset();
    // A null provider skips initialisation and switches adverts off, while configured stays true
    // so that the defaults do not come back.
    if (provider && !provider->Initialise(s.config)) {
        Log::Debug("广告服务初始化失败");
        return;
    }
    s.provider = std::move(provider);
}

AdProvider* Ads::Provider() {
    State& s = Current();
    if (!s.configured) Configure(s.config);
    return s.provider.get();
}

const AdConfig& Ads::Config() { return Current().config; }

AdProvider* AdFront::provider() const { return Ads::Provider(); }

bool AdFront::LoadRewardedVideo() const {
    AdProvider* ads = provider();
    if (!ads) return false;
    ads->LoadRewardedVideo();
    return true;
}

bool AdFront::ShowRewardedVideo(RewardListener listener) const {
    AdProvider* ads = provider();
    return ads && ads->ShowRewardedVideo(std::move(listener));
}

bool AdFront::ShowBanner() const {
    AdProvider* ads = provider();
    if (!ads) return false;
    ads->ShowBanner();
    return true;
}

void Ads::Reset() {
    State& s = Current();
    s.provider.reset();
    s.config = AdConfig{};
    // Clearing the flag lets the next Provider() call build from the default configuration.
    s.configured = false;
}

} // namespace engine::ads
