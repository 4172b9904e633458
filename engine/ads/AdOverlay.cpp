/*
 * Update mirrors the provider's advert state onto the panel, the close button and the countdown,
 * changing an object only when its state differs; CloseAdvert passes the player's wish back to the
 * provider.
 */
#include "engine/ads/AdOverlay.h"

#include "engine/ads/AdProvider.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace engine::ads {

void AdOverlay::CloseAdvert() {
    if (AdProvider* ads = Ads::Provider()) ads->Close();
}

void AdOverlay::Update() {
    const AdProvider* ads = Ads::Provider();
    // Headless games run the same provider with nothing on screen.
    const bool showing = ads && ads->Showing() && Ads::Config().showOverlay;
    GameObject* shown = panel.Get();
    if (shown && shown->activeSelf() != showing) shown->SetActive(showing);
    if (!showing) {
        // No real count is -1, so the next advert writes its label at once.
        shownSeconds_ = -1;
        return;
    }
    if (GameObject* close = closeButton.Get(); close && close->activeSelf() != ads->CanClose())
        close->SetActive(ads->CanClose());
    // Rounded up: 2.1 seconds left shows 3.
    const int seconds = static_cast<int>(std::ceil(ads->SecondsLeft()));
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    if (Text* label = countdown.Get()) label->SetText("广告 " + std::to_string(seconds) + " 秒后可领取奖励");
}

} // namespace engine::ads
