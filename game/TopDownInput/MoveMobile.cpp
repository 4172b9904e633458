/*
 * Turns the touch on the move stick into a direction and a walk or run flag in the shared
 * TopDownInput. A press only sets isPress; MoveInput does the work on each fixed step, and the
 * release clears the record and puts the knob back to the rest position saved in Start.
 */
#include "game/TopDownInput/MoveMobile.h"

#include "game/TopDownInput/StickTouch.h"
#include "game/TopDownInput/TopDownInput.h"

namespace Quarn::TopDownInput {

void MoveMobile::Start() {
    rectTransform = GetComponent<engine::RectTransform>();
    if (engine::RectTransform* h = Handle.Get()) {
        engine::Vector2 rest = h->anchoredPosition();
        InitHandlePosition = {rest.x, rest.y, 0};
    }
    if (rectTransform) MoveInputUiRidus = rectTransform->width() * 0.5f;
}

void MoveMobile::OnPointerDown(engine::PointerEventData&) {
    isPress = true;
}

void MoveMobile::MoveInput() {
    if (!isPress || engine::Input::touchCount() == 0) return;
    engine::RectTransform* handle = Handle.Get();
    engine::RectTransform* area = rectTransform.Get();
    const engine::Touch* touch = PickStickTouch(true);
    // The radius check also guards the division below.
    if (!handle || !area || !touch || MoveInputUiRidus <= 0) return;
    MoveTouch = *touch;
    handle->SetPosition(touch->position);
    engine::Vector2 ab = KnobOffset(*area, *handle) / MoveInputUiRidus;
    TopDownInput* input = TopDownInput::instance;
    if (!input) return;
    input->MoveDirection = ab.Normalized();
    float d = ab.Magnitude();
    // With a radius of 100 and WalkHandleScale 0.5, a knob 50 units out still walks and one 60
    // units out runs; exactly one flag is set.
    input->isRun = d > WalkHandleScale;
    input->isWalk = d <= WalkHandleScale;
}

void MoveMobile::OnDisable() {
    if (!isPress) return;
    engine::PointerEventData release;
    OnPointerUp(release);
}

void MoveMobile::OnPointerUp(engine::PointerEventData&) {
    if (TopDownInput* input = TopDownInput::instance) {
        input->MoveDirection = {};
        input->isRun = false;
        input->isWalk = false;
    }
    if (engine::RectTransform* h = Handle.Get())
        h->SetAnchoredPosition({InitHandlePosition.x, InitHandlePosition.y});
    isPress = false;
}

} // namespace Quarn::TopDownInput
