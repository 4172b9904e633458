/*
 * Runs a timed interaction as a coroutine that fills a progress bar, and adds skill checks while
 * the hold button is down. StartInteractive takes the player's current target and launches Fill,
 * which ends by telling the player that the interaction is complete; StopInteractive cancels it
 * instead. Holding the button raises the fill rate and lets Update schedule CheckWait, which may
 * start the detector; releasing it settles a running check and restores the base rate. Both
 * coroutines are started and stopped by name, and CanCheck keeps a second wait from starting while
 * one is pending.
 */
#include "game/Ui/InteractivrUI.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/CanInteractive/CanInteractive.h"
#include "game/Controller/TopDownController.h"
#include "game/Ui/ProgressDetector.h"

namespace Quarn::Ui {

void InteractivrUI::Start() {
    CanCheck = true;
    CurInteractiveRate = InteractiveRate;
    ShowBar(false);
    SetBar(0);
    // A controller that is already set is kept. StartInteractive repeats this search in case none
    // was found here.
    if (!topDownController) topDownController = gameObject().GetComponentInParent<Controller::TopDownController>(true);
    if (engine::GameObject* pickup = PickupUi.Get()) pickup->SetActive(false);
}

Controller::TopDownController* InteractivrUI::Controller() const {
    return topDownController.Get();
}

void InteractivrUI::SetBar(float value) {
    if (engine::Slider* bar = ProgressBarSlider.Get()) bar->SetValue(value);
}

float InteractivrUI::Bar() const {
    const engine::Slider* bar = ProgressBarSlider.Get();
    return bar ? bar->value() : 0;
}

void InteractivrUI::ShowBar(bool on) {
    if (engine::Slider* bar = ProgressBarSlider.Get()) bar->gameObject().SetActive(on);
}

void InteractivrUI::SetInteractiveState(int state) {
    if (Controller::TopDownController* player = topDownController.Get())
        if (engine::Animator* anim = player->animator.Get()) anim->SetInteger("InteractiveState", state);
}

// Only loot and doors have a button here; for other types this does nothing.
void InteractivrUI::ShowButtonOf(CanInteractive::InteractiveType type, bool on) {
    engine::GameObject* button = nullptr;
    if (type == CanInteractive::InteractiveType::Loot) button = RumageUi.Get();
    if (type == CanInteractive::InteractiveType::Door) button = OpenDoorUi.Get();
    if (button) button->SetActive(on);
}

void InteractivrUI::StartInteractive() {
    if (!topDownController) topDownController = gameObject().GetComponentInParent<Controller::TopDownController>(true);
    Controller::TopDownController* player = topDownController.Get();
    CanInteractive::CanInteractive* target = player ? player->CurrentInteractiveObj.Get() : nullptr;
    // Leaving here, before anything is changed, keeps the bar and buttons as they were when there
    // is no player or target.
    if (!target) return;
    if (engine::Text* tip = InteractiveTipText.Get()) tip->SetText(target->InterativeObjName);
    player->StartCurInteractive();
    SetBar(0);
    CurInteractiveTime = target->InteractiveCompleteTime;
    ShowBar(true);
    interacting_ = true;
    // Interacting again before the last fill has ended would otherwise leave two coroutines
    // advancing the same bar at double speed.
    StopCoroutine("Fill");
    StartCoroutine(Fill(), "Fill");
    curInteractiveType = target->interactiveType;
    // The old blink is ended before a new one takes its place, so two tweens do not write the same
    // image colour.
    tween.Kill();
    if (engine::Image* press = Press.Get()) {
        // The tween outlives this call, so its callbacks test a reference instead of holding the
        // raw pointer.
        engine::Ref<engine::Image> image(press);
        tween = engine::TweenManager::Of(scene())
                    .ToColor([image] { return image ? image->color() : engine::Color::White(); },
                             [image](engine::Color c) {
                                 if (image) image->SetColor(c);
                             },
                             engine::Color{1, 1, 1, 0.1f}, 1)
                    .SetTarget(*press)
                    .SetEase(engine::Ease::Flash)
                    .SetLoops(-1);
    }
    // The button that began the interaction is hidden while it runs; StopInteractive shows it
    // again.
    ShowButtonOf(curInteractiveType, false);
}

engine::Routine InteractivrUI::Fill() {
    ResidueTime = CurInteractiveTime;
    while (Bar() < 1) {
        // With a time of 4 seconds, a rate of 1 and a frame of 0.02 seconds, the bar gains 0.005.
        // At a rate of 1.5 it gains 0.0075.
        SetBar(Bar() + engine::Time::DeltaTime() / CurInteractiveTime * CurInteractiveRate);
        // Derived from the bar and not counted down, so skill checks that move the bar move this
        // too: at 0.25 of 4 seconds, 3 are left.
        ResidueTime = CurInteractiveTime - CurInteractiveTime * Bar();
        co_await engine::Wait::Frame();
    }
    ShowBar(false);
    SetInteractiveState(0);
    SetBar(0);
    // The bar, animator and hold are reset before the player is told, so the completion handler
    // finds this screen idle.
    EndHold();
    if (Controller::TopDownController* player = topDownController.Get()) player->CompleteCurInteractive();
    CurInteractiveRate = InteractiveRate;
    tween.Kill();
}

// The hold button goes away with the bar, so a finger still on it never releases it: the hold ends
// here, or the next interaction would start hurried and bring on checks nobody holds for.
void InteractivrUI::EndHold() {
    interacting_ = false;
    AccelerateInteractiveing = false;
    CurInteractiveRate = InteractiveRate;
    StopCoroutine("CheckWait");
    CanCheck = true;
}

void InteractivrUI::StopInteractive() {
    ShowButtonOf(curInteractiveType, true);
    if (Controller::TopDownController* player = topDownController.Get()) player->StopCurInteractive();
    // Stopping the fill keeps a cancelled interaction from reaching its completion call.
    StopCoroutine("Fill");
    SetBar(0);
    ShowBar(false);
    EndHold();
    SetInteractiveState(0);
    tween.Kill();
}

void InteractivrUI::AccelerateInteractive() {
    // Added to the current rate, so the default goes from 1 to 1.5; a release sets it back to
    // InteractiveRate.
    CurInteractiveRate += 0.5f;
    tween.Pause();
    AccelerateInteractiveing = true;
}

void InteractivrUI::StopAccelerateInteractive() {
    ProgressDetector* detector = progressDetector.Get();
    // Releasing the button is the player's answer to a running check. One already marked as
    // checked is not confirmed twice.
    if (detector && detector->Detectoring && !detector->Checked) {
        engine::Log::Debug("Detectoring");
        // A successful check moves the bar forward by a tenth and a failed one moves it back by as
        // much, worth 0.4 seconds of a 4-second interaction.
        SetBar(Bar() + (detector->Confirm() ? 0.1f : -0.1f));
    }
    CurInteractiveRate = InteractiveRate;
    tween.Restart();
    AccelerateInteractiveing = false;
    StopCoroutine("CheckWait");
    // The stopped coroutine can no longer set this itself, and without it no further check would
    // be scheduled.
    CanCheck = true;
}

void InteractivrUI::Update() {
    const ProgressDetector* detector = progressDetector.Get();
    // Schedules a check only while the button is held, no check is running and no wait is pending.
    if (!AccelerateInteractiveing || (detector && detector->Detectoring) || !CanCheck) return;
    CanCheck = false;
    StartCoroutine(CheckWait(), "CheckWait");
}

engine::Routine InteractivrUI::CheckWait() {
    co_await engine::Wait::Seconds(engine::Random::Range(RandomCheckCd.x, RandomCheckCd.y));
    // No check starts near either end: for 4 seconds, the time left has to be between 0.4 and 3.2.
    // Outside that, the flag set below lets Update begin another wait.
    if (ResidueTime < 0.8f * CurInteractiveTime && ResidueTime > 0.1f * CurInteractiveTime) {
        engine::Log::Debug("RandomCheck");
        if (ProgressDetector* detector = progressDetector.Get()) detector->StartDetector(topDownController.Get());
    }
    CanCheck = true;
}

bool InteractivrUI::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "StartInteractive")
        StartInteractive();
    else if (name == "StopInteractive")
        StopInteractive();
    else if (name == "AccelerateInteractive")
        AccelerateInteractive();
    else if (name == "StopAccelerateInteractive")
        StopAccelerateInteractive();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
