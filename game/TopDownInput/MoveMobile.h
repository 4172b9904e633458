#pragma once
#include "engine/input/Input.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace Quarn::TopDownInput {

// The move stick on the left of the screen: the knob follows the finger, and its deflection gives the
// direction and whether the player walks or runs.
class MoveMobile : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler {
public:
    engine::Ref<engine::RectTransform> Handle;
    // Deflection, as a fraction of the stick radius, up to which the player walks.
    float WalkHandleScale = 0.5f;
    bool isPress = false;
    engine::Touch MoveTouch;
    engine::Vector3 InitHandlePosition;
    engine::Ref<engine::RectTransform> rectTransform;
    float MoveInputUiRidus = 0;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    // The per-step update of the stick.
    void MoveInput();

protected:
    void Start() override;
    void FixedUpdate() override { MoveInput(); }
    // Hidden while held (the building menu hides the sticks): the finger's release would never reach
    // the stick, so let go now rather than leave the player running.
    void OnDisable() override;
};

} // namespace Quarn::TopDownInput
