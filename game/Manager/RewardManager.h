#pragma once
// Rewarded adverts for airdrops. A ready reward button asks the advert provider to show a video and
// starts its own cool-down; a valid reward report, handed over to the frame loop, drops that button's
// airdrop on the player and counts the reward on the button.
#include "engine/ads/AdProvider.h"
#include "engine/core/Component.h"
#include "game/Airdrop/AirdropType.h"

#include <cstdint>

namespace Quarn::Ui {
class ADRewardButton;
}

namespace Quarn::Manager {

class RewardManager : public engine::Component {
public:
    static inline RewardManager* Instance = nullptr;

    RewardManager();
    ~RewardManager() override;

    Airdrop::AirdropType CurAirdropType = Airdrop::AirdropType::Vehicle;
    // The advert front through which the game talks to the provider.
    engine::ads::AdFront example;

    // Adverts shown and rewards applied in this game (for the summary).
    int advertsShown = 0;
    int advertsRewarded = 0;

    void ShowRewardAd(Ui::ADRewardButton* aDRewardButton, Airdrop::AirdropType airdropType);
    void CompleteRewardAd();
    void LoadRewardAd();

    // Applies one reward report on the frame loop: the report of the video on screen counts once, and
    // only when valid; a late, repeated or unknown report does nothing.
    void ApplyRewardReport(uint64_t video, bool valid);

private:
    // The cool-down works on the button that started it, so two buttons used one after the other both
    // become ready again.
    engine::Routine StartRewardCd(engine::Ref<Ui::ADRewardButton> button);

    engine::Ref<Ui::ADRewardButton> CurADRewardButton;
    uint64_t nextVideo_ = 0;
    uint64_t shownVideo_ = 0; // 0: none awaits its report
};

} // namespace Quarn::Manager
