#pragma once
// The rewarded-advert service: a platform SDK behind one small interface, and the process-wide choice
// of the provider in use. A provider reports the reward of a shown video through a listener, which it
// may call on a thread of its own: whoever listens hands the report to the frame loop
// (MainThreadQueue) before touching any game object.
#include <functional>
#include <memory>
#include <string>

namespace engine::ads {

// What the player's settings say about adverts.
struct AdConfig {
    std::string provider = "simulated"; // "simulated": the built-in provider; "none": no adverts
    std::string appKey;                 // the application id with the advert network
    std::string appName = "坚守待援";
    // The network's mediation stays off and the SDK runs in its debug mode; the local mediation
    // configuration (JSON text) is handed to the SDK unchanged.
    bool mediation = false;
    bool debug = true;
    std::string mediationConfig;
    float seconds = 3;                  // length of the built-in provider's advert
    bool showOverlay = false;           // draw the built-in advert over the game (the window)
    // Take each reward report on the frame after the advert ends, so that a run replays frame for frame
    // (headless); the window takes reports whenever the provider's thread delivers them.
    bool waitForReports = true;
};

// Called once per shown video that ends with a reward report; `valid` says whether it counts.
using RewardListener = std::function<void(bool valid)>;

class AdProvider {
public:
    virtual ~AdProvider() = default;

    // Returns whether the provider can serve adverts from now on.
    virtual bool Initialise(const AdConfig& config) = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual bool RewardedVideoReady() const = 0;
    // Shows the loaded video and returns true; with nothing loaded it shows nothing and returns false.
    // When the video is closed the next one is loaded.
    virtual bool ShowRewardedVideo(RewardListener listener) = 0;
    virtual void ShowBanner() = 0;
    virtual bool BannerShown() const = 0;
    // The frame loop's real time passing (the built-in provider counts its advert down on it).
    virtual void Advance(float realSeconds) = 0;
    // Returns once every reward report the provider has started is delivered to its listener. A run that
    // must replay frame for frame calls it before the frame that drains the reports.
    virtual void WaitForReports() {}

    // The advert on screen, for an overlay: whether one plays, the seconds left, whether it may be closed.
    virtual bool Showing() const { return false; }
    virtual float SecondsLeft() const { return 0; }
    virtual bool CanClose() const { return false; }
    // Closes the advert on screen; closed before its end it grants nothing.
    virtual void Close() {}
};

// The game's handle on the advert service: every call goes to the provider in use at that moment, so a
// provider replaced or dropped since is never called.
class AdFront {
public:
    AdProvider* provider() const;
    bool Available() const { return provider() != nullptr; }
    // Each returns what the provider did; with no provider nothing happens (false).
    bool LoadRewardedVideo() const;
    bool ShowRewardedVideo(RewardListener listener) const;
    bool ShowBanner() const;
};

class Ads {
public:
    // Creates and initialises the provider the configuration names; an unknown provider or a failed
    // initialisation leaves adverts unavailable (the game goes on without them).
    static void Configure(const AdConfig& config);
    // Puts a provider in use (tests, replays); it is initialised with the last configuration.
    static void SetProvider(std::unique_ptr<AdProvider> provider);
    // The provider in use, configured with the defaults on first use; null when adverts are unavailable.
    static AdProvider* Provider();
    static bool Available() { return Provider() != nullptr; }
    static const AdConfig& Config();
    // Drops the provider (its report threads are joined); the next Provider() configures the defaults.
    static void Reset();
};

} // namespace engine::ads
