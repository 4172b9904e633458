/*
 * Checks whether a reward may be asked for, passes the request to RewardManager and counts down
 * the rewards left.
 */
#include "game/Ui/ADRewardButton.h"

#include "engine/ads/AdProvider.h"
#include "engine/ui/Text.h"
#include "game/Manager/RewardManager.h"

namespace Quarn::Ui {

void ADRewardButton::Start() {
    CanReward = true;
    if (!engine::ads::Ads::Available()) SetCaption(kUnavailable);
}

void ADRewardButton::SetCaption(const char* caption) {
    if (engine::Text* t = text.Get()) t->SetText(caption);
}

void ADRewardButton::ClickReward() {
    if (!engine::ads::Ads::Available()) return SetCaption(kUnavailable);
    if (CanRewardAmount <= 0 || !CanReward) return;
    if (Manager::RewardManager* rewards = Manager::RewardManager::Instance) rewards->ShowRewardAd(this, airdropType);
}

void ADRewardButton::CompleteAd() {
    // Nothing is deducted here: the count drops only in CompleteAd. From 1 it falls to 0, and
    // later clicks stop at the check above.
    CanRewardAmount -= 1;
    if (CanRewardAmount <= 0) SetCaption(kLimit);
}

} // namespace Quarn::Ui
