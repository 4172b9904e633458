/*
 * Polls the character and sets each bar to current over maximum, so 30 of 120 gives 0.25; a
 * maximum of 0 shows an empty bar.
 */
#include "game/Ui/StatsUI.h"

#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "game/Controller/QCharacterController.h"

#include <cmath>

namespace Quarn::Ui {

void StatsUI::UpDateStatsUi(const Controller::QCharacterController& vitals) {
    if (engine::Slider* health = HealthBar.Get())
        health->SetValue(vitals.MaxHealth > 0 ? vitals.CurHealth / vitals.MaxHealth : 0);
    if (engine::Slider* stamina = StaminaBar.Get())
        stamina->SetValue(vitals.MaxStamina > 0 ? vitals.CurStamina / vitals.MaxStamina : 0);
}

void StatsUI::Update() {
    // With a period of 3, frame 9 refreshes and frame 10 does not. Zero or less turns refreshing
    // off and keeps a zero divisor out of fmod.
    if (FlameUpdate <= 0 || std::fmod(static_cast<double>(engine::Time::FrameCount()), FlameUpdate) != 0) return;
    if (const Controller::QCharacterController* vitals = characterController.Get()) UpDateStatsUi(*vitals);
}

} // namespace Quarn::Ui
