/*
 * Scales the frame up and back once per beat and restores its normal size when disabled.
 */
#include "game/Effects/BloodyFrameBeat.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cmath>

void BloodyFrameBeat::Update() {
    phase_ = std::fmod(phase_ + engine::Time::DeltaTime() * beatsPerSecond, 1.0f);
    const float s = std::sin(phase_ * 3.14159265f);
    // The fourth power keeps the swell short: with the default swell, phase 0.25 gives 1.015 and
    // the peak at 0.5 gives 1.06.
    const float k = 1 + swell * s * s * s * s;
    transform().SetLocalScale({k, k, 1});
}

void BloodyFrameBeat::OnDisable() {
    phase_ = 0;
    transform().SetLocalScale({1, 1, 1});
}
