#pragma once
// The bloody frame's beating animation: while enabled, the frame swells and settles once per
// heartbeat. The screen-damage overlay switches it on below its critical health.
#include "engine/core/Component.h"

class BloodyFrameBeat : public engine::Component {
public:
    float beatsPerSecond = 1.6f;
    float swell = 0.06f; // extra scale at the top of a beat

protected:
    void Update() override;
    void OnDisable() override;

private:
    float phase_ = 0;
};
