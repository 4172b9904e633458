/*
 * Follows a rewarded advert from the click on a button to the granted airdrop. ADRewardButton asks
 * for a video and starts its cool-down, the provider reports from another thread, and
 * MainThreadQueue carries that report to the next frame, where the reward is granted and counted.
 * Rewards drives this with a scripted provider, or with the built-in one in the last test, while
 * BuiltInAdvert exercises the built-in provider alone. The advert front and the queue are shared
 * static state, so the fixture puts both back after each test.
 */
#include "engine/ads/AdProvider.h"
#include "engine/ads/SimulatedAdProvider.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Template.h"
#include "engine/ui/Text.h"
#include "game/Airdrop/AirdropManager.h"
#include "game/Manager/ADManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/RewardManager.h"
#include "game/Ui/ADRewardButton.h"
#include "tests/support/SceneFixture.h"

#include <atomic>
#include <thread>

using namespace engine;
using Quarn::Airdrop::AirdropType;
using Quarn::Manager::RewardManager;
using Quarn::Ui::ADRewardButton;

namespace {

// A provider the test drives: it remembers the listener of the video on show and reports when told to,
// from a thread of its own as a network SDK does.
class ScriptedProvider : public ads::AdProvider {
public:
    bool initialises = true;
    bool canShow = true;
    int shows = 0;
    int banners = 0;
    ads::RewardListener listener;

    bool Initialise(const ads::AdConfig&) override { return initialises; }
    void LoadRewardedVideo() override {}
    bool RewardedVideoReady() const override { return canShow; }
    // Keeps the listener so that the test decides when and how often to report. With canShow off
    // it returns false, and neither the count nor the stored listener changes.
    bool ShowRewardedVideo(ads::RewardListener l) override {
        if (!canShow) return false;
        ++shows;
        listener = std::move(l);
        return true;
    }
    void ShowBanner() override { ++banners; }
    bool BannerShown() const override { return banners > 0; }
    void Advance(float) override {}
    // The join means that the listener has returned before Report does, so the test can read the
    // outcome without a race. The thread works on a copy, which leaves the stored listener ready
    // for a second report.
    void Report(bool valid) {
        std::thread([l = listener, valid] { l(valid); }).join();
    }
};

class Rewards : public testing_support::SceneFixture {
protected:
    Rewards() {
        auto owned = std::make_unique<ScriptedProvider>();
        // The ownership moves to Ads on the next line, so this pointer is usable only while this
        // provider stays installed. Tests that install another one leave it alone from then on.
        provider = owned.get();
        ads::Ads::SetProvider(std::move(owned));
        // The queue is static, so a report left there by an earlier test would otherwise be
        // applied in this one.
        MainThreadQueue::Clear();
        auto& game = Create("GameManager").AddComponent<Quarn::Manager::GameManager>();
        game.Player = &Create("Player");
        drops = &Create("AirdropManager").AddComponent<Quarn::Airdrop::AirdropManager>();
        drops->AirdropPrefab = &scene().Templates().Add("Crate", [](Scene& s) -> GameObject& {
            return s.CreateObject("Crate");
        });
        drops->AirdropHeight = 0;
        drops->ReviveEvent.AddListener([this] { ++revivals; });
        rewards = &Create("RewardManager").AddComponent<RewardManager>();
        first = &Button("Revive", 2, 10);
        second = &Button("Revive2", 2, 10);
        Step();
    }
    ~Rewards() override {
        ads::Ads::Reset();
        MainThreadQueue::Clear();
    }
    // The buttons made here all ask for a revive, so revivals counts granted rewards whichever
    // button was clicked. The caption set here is the one a button returns to after its cool-down.
    ADRewardButton& Button(const char* name, int amount, float cd) {
        GameObject& go = Create(name);
        auto& b = go.AddComponent<ADRewardButton>();
        b.airdropType = AirdropType::Revive;
        b.CanRewardAmount = amount;
        b.RewardCd = cd;
        b.text = &go.AddComponent<Text>();
        b.text->SetText("免费获得");
        return b;
    }
    static std::string Caption(const ADRewardButton& b) { return b.text->text(); }
    // The report crosses to the frame loop and is applied on the next frame.
    void Report(bool valid) {
        provider->Report(valid);
        Step();
    }

    ScriptedProvider* provider = nullptr;
    Quarn::Airdrop::AirdropManager* drops = nullptr;
    RewardManager* rewards = nullptr;
    ADRewardButton* first = nullptr;
    ADRewardButton* second = nullptr;
    int revivals = 0;
};

// The cool-down starts with the click and does not wait for the report. The revival count is read
// on both sides of the Step, because only the frame may apply what the thread reported.
TEST_F(Rewards, AValidRewardDropsTheButtonsKindAndCountsItOnTheButton) {
    first->ClickReward();
    EXPECT_EQ(provider->shows, 1);
    EXPECT_FALSE(first->CanReward);
    EXPECT_EQ(Caption(*first), "等待冷却");
    provider->Report(true);
    EXPECT_EQ(revivals, 0) << "nothing is touched on the provider's thread";
    Step();
    EXPECT_EQ(revivals, 1);
    EXPECT_EQ(first->CanRewardAmount, 1);
    EXPECT_EQ(Caption(*first), "等待冷却") << "a reward during the cool-down keeps its caption";
    RunFor(10.1f);
    EXPECT_EQ(Caption(*first), "免费获得");
    EXPECT_TRUE(first->CanReward);
    EXPECT_EQ(rewards->advertsShown, 1);
    EXPECT_EQ(rewards->advertsRewarded, 1);
}

// The reward takes the count from 1 to 0, and from then on the limit caption replaces the
// cool-down one. The click at the end is refused, so the provider still has a single show.
TEST_F(Rewards, TheLastRewardShowsTheLimitAtOnceAndAfterTheCoolDown) {
    first->CanRewardAmount = 1;
    first->ClickReward();
    Report(true);
    EXPECT_EQ(Caption(*first), "已达每局上限");
    RunFor(10.1f);
    EXPECT_EQ(Caption(*first), "已达每局上限");
    EXPECT_FALSE(first->CanReward);
    first->ClickReward();
    EXPECT_EQ(provider->shows, 1);
}

TEST_F(Rewards, AnInvalidOrMissingRewardGrantsNothingAndTheButtonComesBack) {
    first->ClickReward();
    Report(false);
    EXPECT_EQ(revivals, 0);
    EXPECT_EQ(first->CanRewardAmount, 2);
    RunFor(10.1f);
    EXPECT_TRUE(first->CanReward);
    // A provider with nothing to show: no reward, the count stays, ready after the cool-down.
    provider->canShow = false;
    // The provider refuses this one, so advertsShown keeps the 1 of the first click, yet the
    // button still goes through a full cool-down.
    first->ClickReward();
    EXPECT_FALSE(first->CanReward);
    RunFor(10.1f);
    EXPECT_TRUE(first->CanReward);
    EXPECT_EQ(first->CanRewardAmount, 2);
    EXPECT_EQ(rewards->advertsShown, 1);
}

// The count is reset for each round, and the three extra frames would show a banner that was asked
// for again on later frames.
TEST_F(Rewards, TheBannerShowsWhenTheLevelStartsOnlyWhenSwitchedOn) {
    for (const bool open : {false, true}) {
        provider->banners = 0;
        auto& front = Create(open ? "BannerOn" : "BannerOff").AddComponent<ADManager>();
        front.OpenBanner = open;
        Step();
        EXPECT_EQ(provider->banners, open ? 1 : 0) << "OpenBanner " << open;
        Step(3);
        EXPECT_EQ(provider->banners, open ? 1 : 0) << "once, when it starts";
    }
}

TEST_F(Rewards, AClickWhileCoolingDownDoesNothing) {
    first->ClickReward();
    first->ClickReward();
    EXPECT_EQ(provider->shows, 1);
}

// After 10.1 seconds the first button is ready, while the second has waited only 5.1 of its 10.
// Another 5.1 bring the second to 10.2. One timer shared by both buttons would fail here.
TEST_F(Rewards, EachCoolDownMakesReadyTheButtonThatStartedIt) {
    first->ClickReward();
    RunFor(5);
    second->ClickReward();
    RunFor(5.1f);
    EXPECT_TRUE(first->CanReward) << "the first button's own cool-down has passed";
    EXPECT_EQ(Caption(*first), "免费获得");
    EXPECT_FALSE(second->CanReward);
    RunFor(5.1f);
    EXPECT_TRUE(second->CanReward);
}

TEST_F(Rewards, PausingTheGameDoesNotStopTheCoolDown) {
    first->ClickReward();
    // With a scale of 0 the scaled time stands still, so the cool-down has to count unscaled time
    // to end.
    Time::SetTimeScale(0);
    RunFor(10.1f);
    // Put back before the check, since the scale is static and would slow down whatever runs next.
    Time::SetTimeScale(1);
    EXPECT_TRUE(first->CanReward);
}

TEST_F(Rewards, ALateOrRepeatedReportGrantsAtMostOnce) {
    first->ClickReward();
    Report(true);
    // The provider still holds the listener of the same video, so this is one advert reporting
    // twice. Neither the revivals nor the button's count may move again.
    Report(true);
    EXPECT_EQ(revivals, 1);
    EXPECT_EQ(first->CanRewardAmount, 1);
    // A report that arrives after the scene has gone touches nothing.
    RunFor(10.1f);
    first->ClickReward();
    // A copy of the listener, kept beyond the life of the RewardManager. Calling it later must not
    // reach the destroyed object.
    const ads::RewardListener late = provider->listener;
    Destroy(rewards->gameObject());
    Step();
    std::thread([late] { late(true); }).join();
    Step();
    EXPECT_EQ(revivals, 1);
}

TEST_F(Rewards, WithoutAnAdvertProviderTheButtonsSayAdvertsAreUnavailable) {
    auto failing = std::make_unique<ScriptedProvider>();
    failing->initialises = false;
    ads::Ads::SetProvider(std::move(failing));
    EXPECT_FALSE(ads::Ads::Available());
    // Made after the provider was replaced, because the button has to show the unavailable caption
    // from its first frame on. The click then leaves the caption and the count as they are.
    ADRewardButton& late = Button("Late", 2, 10);
    Step();
    EXPECT_EQ(Caption(late), "广告暂不可用");
    late.ClickReward();
    EXPECT_EQ(Caption(late), "广告暂不可用");
    EXPECT_EQ(late.CanRewardAmount, 2);
    EXPECT_EQ(rewards->advertsShown, 0);
}

// The built-in provider: an advert of its configured length, closable after a delay.
class BuiltInAdvert : public ::testing::Test {
protected:
    BuiltInAdvert() {
        ads::AdConfig config;
        config.seconds = 3;
        EXPECT_TRUE(provider.Initialise(config));
    }
    ads::SimulatedAdProvider provider;
    std::atomic<int> reports{0};
    std::atomic<bool> valid{false};
    // Written on the reporting thread. Unlike the counter and the flag it is not atomic, so each
    // access takes the mutex.
    std::thread::id reporter;
    std::mutex mutex;
    // The listener writes into the fixture from another thread, so a test that plays an advert out
    // calls WaitForReports before it reads the results.
    ads::RewardListener Listener() {
        return [this](bool v) {
            std::lock_guard lock(mutex);
            reporter = std::this_thread::get_id();
            valid = v;
            ++reports;
        };
    }
};

TEST_F(BuiltInAdvert, PlayedOutItReportsAValidRewardFromAThreadOfItsOwn) {
    ASSERT_TRUE(provider.RewardedVideoReady());
    ASSERT_TRUE(provider.ShowRewardedVideo(Listener()));
    EXPECT_FALSE(provider.CanClose());
    // 179 frames come to about 2.98 seconds, just short of the 3 configured. Two more follow
    // because the rounded sum may still be under 3 after the 180th, and the single report shows
    // that a spare frame does not report again.
    for (int i = 0; i < 179; ++i) provider.Advance(1.0f / 60);
    EXPECT_TRUE(provider.Showing());
    EXPECT_TRUE(provider.CanClose()) << "the close button comes after its delay";
    EXPECT_EQ(reports, 0);
    provider.Advance(1.0f / 60);
    provider.Advance(1.0f / 60);
    // Without this wait the count could still be 0, as the report comes from another thread.
    provider.WaitForReports();
    EXPECT_FALSE(provider.Showing());
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(valid);
    std::lock_guard lock(mutex);
    EXPECT_NE(reporter, std::this_thread::get_id());
    EXPECT_TRUE(provider.RewardedVideoReady()) << "the next video is loaded";
}

TEST_F(BuiltInAdvert, ClosedEarlyItGrantsNothing) {
    ASSERT_TRUE(provider.ShowRewardedVideo(Listener()));
    provider.Close();
    EXPECT_TRUE(provider.Showing()) << "no close button yet";
    // 100 frames are about 1.7 seconds: past the delay of the close button, but before the
    // advert's end at 3. The 300 frames after the second Close would finish a video that was still
    // running, so a count of 0 shows that closing ended it for good.
    for (int i = 0; i < 100; ++i) provider.Advance(1.0f / 60);
    provider.Close();
    EXPECT_FALSE(provider.Showing());
    for (int i = 0; i < 300; ++i) provider.Advance(1.0f / 60);
    provider.WaitForReports();
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(provider.RewardedVideoReady());
}

// The second request is refused while the first video is on show. The other provider was not
// initialised, so it has no video loaded.
TEST_F(BuiltInAdvert, OneVideoAtATimeAndNothingShownWithoutALoadedOne) {
    ASSERT_TRUE(provider.ShowRewardedVideo(Listener()));
    EXPECT_FALSE(provider.ShowRewardedVideo(Listener()));
    ads::SimulatedAdProvider uninitialised;
    EXPECT_FALSE(uninitialised.ShowRewardedVideo(Listener()));
}

// Many adverts played out in a row while frames drain: every report crosses to the frame loop and is
// applied there once. Run under ThreadSanitizer by make tsan.
TEST_F(Rewards, ReportsFromTheProvidersThreadsCrossToTheFrameLoop) {
    auto builtIn = std::make_unique<ads::SimulatedAdProvider>();
    ads::Ads::Configure(ads::AdConfig{});
    ads::AdConfig config;
    // An advert this short is over after about three frames, well within the ten stepped in each
    // round.
    config.seconds = 0.05f;
    config.waitForReports = false;
    ads::Ads::Configure(config);
    ASSERT_TRUE(ads::Ads::Available());
    Create("ADManager").AddComponent<ADManager>();
    // The count is far above the 200 rounds, and without a cool-down the button is ready again for
    // each click.
    first->CanRewardAmount = 1000;
    first->RewardCd = 0;
    int granted = 0;
    for (int round = 0; round < 200; ++round) {
        first->ClickReward();
        for (int i = 0; i < 10; ++i) Step();
        // A report thread may still be running after the ten frames. Waiting for it and then
        // stepping once more applies its report in the round it belongs to.
        ads::Ads::Provider()->WaitForReports();
        Step();
        granted = revivals;
    }
    EXPECT_EQ(granted, 200);
    EXPECT_EQ(first->CanRewardAmount, 800);
    EXPECT_EQ(rewards->advertsRewarded, 200);
}

} // namespace
