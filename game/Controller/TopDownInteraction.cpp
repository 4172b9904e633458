// The player's side of using doors, crates and dropped items.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "game/CanInteractive/Box.h"
#include "game/CanInteractive/Loot.h"
#include "game/Controller/TopDownController.h"
#include "game/Inventory/QInventory.h"
#include "game/Ui/BoxUi.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/ToolTipsUI.h"

namespace Quarn::Controller {

using CanInteractive::InteractiveType;

void TopDownController::AwakeInteraction() {
    InteractiveState = 0;
    if (!interactivrUI) interactivrUI = gameObject().GetComponentInChildren<Ui::InteractivrUI>(true);
}

// The target's own Interactive runs first, and Complete is read only afterwards, since that call
// may finish the interaction. A finished target is delivered at once. Otherwise a positive
// completion time starts the screen, which later calls back through StartCurInteractive and
// CompleteCurInteractive.
void TopDownController::Interactive() {
    CanInteractive::CanInteractive* target = CurrentInteractiveObj.Get();
    if (!target) return;
    engine::Animator* anim = animator.Get();
    target->Interactive(anim);
    if (target->Complete) {
        DeliverInteractive(*target, true);
        return;
    }
    Ui::InteractivrUI* screen = interactivrUI.Get();
    // A second press while the search runs must not start it again from the beginning.
    if (screen && screen->IsInteracting()) return;
    if (target->InteractiveCompleteTime > 0) {
        if (anim) anim->SetInteger("InteractiveState", 1);
        if (screen) screen->StartInteractive();
    } else if (anim) {
        anim->SetInteger("InteractiveState", 0);
    }
}

// Shared end of the instant and the timed path. The target's type picks the result, and a door
// needs nothing more from the character.
void TopDownController::DeliverInteractive(CanInteractive::CanInteractive& target, bool pressed) {
    Ui::InteractivrUI* screen = interactivrUI.Get();
    switch (target.interactiveType) {
    case InteractiveType::Door:
        return;
    case InteractiveType::Loot:
    case InteractiveType::Box: {
        // The type field is only a label, so the cast checks the real class; a target labelled as
        // a crate but of another class is ignored.
        auto* crate = dynamic_cast<CanInteractive::Box*>(&target);
        Ui::BoxUi* panel = screen ? screen->boxUi.Get() : nullptr;
        if (crate && panel) panel->Open(crate->itemEntities, target.InterativeObjName, crate);
        return;
    }
    case InteractiveType::PickupLoot: {
        auto* loot = dynamic_cast<CanInteractive::Loot*>(&target);
        Inventory::QInventory* bag = qInventory.Get();
        if (!loot || !loot->itemEntity || !bag) return;
        int unfitted = 0;
        // A false result shows the full-bag warning and leaves the object where it is. A true one
        // can still report a rest in unfitted, which is tested separately.
        if (!bag->AddCountingRest(loot->itemEntity, unfitted)) {
            if (Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance) tips->ShowWarningUi("背包已满！");
            return;
        }
        // Units that found no room stay on the ground in this same object, with its prompt.
        if (unfitted > 0) return;
        // The prompt is hidden here only for a direct press; the timed path passes false and
        // leaves it alone.
        if (pressed && screen)
            if (engine::GameObject* prompt = screen->PickupUi.Get()) prompt->SetActive(false);
        // Reached only when every unit fitted, so nothing is lost with the object.
        engine::Destroy(loot->gameObject());
        return;
    }
    }
}

void TopDownController::StartCurInteractive() {
    PlayInteractionSound();
}

// Complete is set before delivery, and Interactive tests the same flag: while it stays set, a
// later press delivers at once without another wait. If the target has gone meanwhile, nothing is
// delivered but the sound still stops.
void TopDownController::CompleteCurInteractive() {
    CanInteractive::CanInteractive* target = CurrentInteractiveObj.Get();
    if (target) {
        target->Complete = true;
        DeliverInteractive(*target, false);
    }
    StopInteractionSound();
}

void TopDownController::StopCurInteractive() {
    StopInteractionSound();
}

// Without a screen there is no search state to ask, so the sound plays on every such event.
void TopDownController::StartInteractiveEvent() {
    // The animation's event may come once more as the search animation winds down after the search has
    // ended; the search sound belongs to a search that runs.
    const Ui::InteractivrUI* screen = interactivrUI.Get();
    if (screen && !screen->IsInteracting()) return;
    PlayInteractionSound();
}

void TopDownController::EndStartInteractiveEvent() {
    StopInteractionSound();
}

void TopDownController::PlayInteractionSound() {
    const CanInteractive::CanInteractive* target = CurrentInteractiveObj.Get();
    if (!target || target->FireSuppressedSound.empty()) return;
    // Remembered by name, because the character may have left the trigger by the time the sound
    // has to stop.
    interactionSound_ = target->FireSuppressedSound;
    scene().Service<engine::AudioManager>().Play(interactionSound_, 1);
}

// The current target's sound takes precedence; the remembered name serves when there is no target
// or it has no sound. The name is kept afterwards, so a repeated stop just addresses the same
// sound again.
void TopDownController::StopInteractionSound() {
    const CanInteractive::CanInteractive* target = CurrentInteractiveObj.Get();
    if (target && !target->FireSuppressedSound.empty()) interactionSound_ = target->FireSuppressedSound;
    if (!interactionSound_.empty()) scene().Service<engine::AudioManager>().StopAll(interactionSound_);
}

// Maps animation and button messages to methods by exact name; false reports a name that is not
// handled here.
bool TopDownController::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "Interactive")
        Interactive();
    else if (name == "StartInteractiveEvent")
        StartInteractiveEvent();
    else if (name == "EndStartInteractiveEvent")
        EndStartInteractiveEvent();
    else
        return false;
    return true;
}

} // namespace Quarn::Controller
