#pragma once
// A reward button: one airdrop kind, a number of rewards left in this game and a cool-down after each
// use. Its caption shows its state.
#include "engine/core/Component.h"
#include "game/Airdrop/AirdropType.h"

namespace engine {
class Text;
}

namespace Quarn::Ui {

class ADRewardButton : public engine::Component {
public:
    static constexpr const char* kWaiting = "等待冷却";
    static constexpr const char* kLimit = "已达每局上限";
    static constexpr const char* kFree = "免费获得";
    static constexpr const char* kUnavailable = "广告暂不可用";

    Airdrop::AirdropType airdropType = Airdrop::AirdropType::Vehicle;
    int CanRewardAmount = 1;
    float RewardCd = 30; // real seconds
    engine::Ref<engine::Text> text;
    bool CanReward = true;

    void ClickReward();
    void CompleteAd();
    void SetCaption(const char* caption);

protected:
    void Start() override;
};

} // namespace Quarn::Ui
