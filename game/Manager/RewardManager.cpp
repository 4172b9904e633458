/*
 * Runs a rewarded advert from the button press to the airdrop. ShowRewardAd numbers each video and
 * starts the button's cool-down; the provider's report comes back through the main thread queue
 * with that number, and ApplyRewardReport pays out if it matches the video awaited.
 */
#include "game/Manager/RewardManager.h"

#include "engine/ads/AdProvider.h"
#include "engine/core/Instance.h"
#include "engine/core/MainThreadQueue.h"
#include "game/Airdrop/AirdropManager.h"
#include "game/Ui/ADRewardButton.h"

namespace Quarn::Manager {

RewardManager::RewardManager() { engine::ClaimInstance(Instance, this); }
RewardManager::~RewardManager() { engine::ReleaseInstance(Instance, this); }

void RewardManager::ShowRewardAd(Ui::ADRewardButton* aDRewardButton, Airdrop::AirdropType airdropType) {
    CurAirdropType = airdropType;
    CurADRewardButton = aDRewardButton;
    StartCoroutine(StartRewardCd(engine::Ref<Ui::ADRewardButton>(aDRewardButton)), "StartRewardCd");
    if (!example.Available()) return;
    // Counting up before use makes the first number 1, which leaves 0 free to mean that no video
    // is awaited.
    const uint64_t video = ++nextVideo_;
    // The listener may run on the provider's thread: it only hands the report over.
    const engine::Ref<RewardManager> self(this);
    const bool shown = example.ShowRewardedVideo([self, video](bool valid) {
        engine::MainThreadQueue::Post([self, video, valid] {
            // The manager may be gone by the time the report is handled, so the reference is
            // resolved here.
            if (RewardManager* manager = self.Get()) manager->ApplyRewardReport(video, valid);
        });
    });
    if (!shown) return;
    shownVideo_ = video;
    ++advertsShown;
}

void RewardManager::ApplyRewardReport(uint64_t video, bool valid) {
    // With video 2 awaited, a late report for video 1 stops here.
    if (video == 0 || video != shownVideo_) return;
    // Cleared before the validity check, so an invalid report also uses up the video and a repeat
    // of it finds nothing to match.
    shownVideo_ = 0;
    if (!valid) return;
    ++advertsRewarded;
    CompleteRewardAd();
}

void RewardManager::CompleteRewardAd() {
    if (Airdrop::AirdropManager* drops = Airdrop::AirdropManager::Instance) drops->AirdropFall(CurAirdropType);
    if (Ui::ADRewardButton* button = CurADRewardButton.Get()) button->CompleteAd();
}

void RewardManager::LoadRewardAd() {
    example.LoadRewardedVideo();
}

engine::Routine RewardManager::StartRewardCd(engine::Ref<Ui::ADRewardButton> button) {
    Ui::ADRewardButton* b = button.Get();
    if (!b) co_return;
    b->CanReward = false;
    if (b->CanRewardAmount > 0) b->SetCaption(Ui::ADRewardButton::kWaiting);
    co_await engine::Wait::Realtime(b->RewardCd);
    // The button may have been destroyed during the wait, so the pointer from before it must not
    // be reused.
    b = button.Get();
    if (!b) co_return;
    // Read after the wait, so a change made meanwhile counts: at 0 the button shows the limit and
    // stays unready.
    if (b->CanRewardAmount <= 0) {
        b->SetCaption(Ui::ADRewardButton::kLimit);
    } else {
        b->SetCaption(Ui::ADRewardButton::kFree);
        b->CanReward = true;
    }
}

} // namespace Quarn::Manager
