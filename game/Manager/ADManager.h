#pragma once
// The scene's front to the advert provider: shows the banner when the level starts (OpenBanner) and
// lets the provider's advert run on the frame loop's real time.
#include "engine/ads/AdProvider.h"
#include "engine/core/Component.h"

class ADManager : public engine::Component {
public:
    engine::ads::AdFront example;
    bool OpenBanner = false;

protected:
    void Start() override;
    void Update() override;
};
