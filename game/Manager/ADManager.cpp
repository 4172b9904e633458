#include "game/Manager/ADManager.h"

#include "engine/ads/AdProvider.h"
#include "engine/core/Time.h"

void ADManager::Start() {
    if (OpenBanner) example.ShowBanner();
}

void ADManager::Update() {
    engine::ads::AdProvider* ads = example.provider();
    if (!ads) return;
    ads->Advance(engine::Time::UnscaledDeltaTime());
    // A run that replays frame for frame takes the report on the next frame, whatever the threads do.
    if (engine::ads::Ads::Config().waitForReports) ads->WaitForReports();
}
