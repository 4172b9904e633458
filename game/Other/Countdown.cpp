/*
 * Counts the remaining time down by each frame's delta and writes it to the label, if there is
 * one.
 */
#include "game/Other/Countdown.h"

#include "engine/core/Time.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace Quarn::Other {

void Countdown::SetRescueTime(float rescueTime) {
    RescueTime = rescueTime;
    // Minutes become seconds, so 2.5 gives 150; calling this during play restarts the countdown.
    CurTime = rescueTime * 60;
}

std::string Countdown::Format(float seconds) {
    const int minutes = static_cast<int>(std::floor(seconds / 60));
    // Fractions are dropped: 125.9 seconds gives "2:5".
    const int rest = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
    return std::to_string(minutes) + ":" + std::to_string(rest);
}

void Countdown::Start() {
    CurTime = RescueTime * 60;
}

void Countdown::Update() {
    CurTime -= engine::Time::DeltaTime();
    if (engine::Text* label = countdownText.Get()) label->SetText(Format(CurTime));
}

} // namespace Quarn::Other
