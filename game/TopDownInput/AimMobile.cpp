/*
 * Turns touches on the aim stick into the aim direction and fire requests of the shared
 * TopDownInput. The pointer handlers keep the press and movement flags, while Aim runs every
 * frame, moves the knob, checks whether it has reached the firing ring and smooths the direction.
 * Aim's ShooterMode outlives the touch: after a release in the ring the knob and isAim stay as
 * they are, so that the next tap can fire.
 */
#include "game/TopDownInput/AimMobile.h"

#include "engine/core/Time.h"
#include "game/TopDownInput/StickTouch.h"
#include "game/TopDownInput/TopDownInput.h"

namespace Quarn::TopDownInput {

void AimMobile::Start() {
    if (!rectTransform) rectTransform = GetComponent<engine::RectTransform>();
    if (engine::RectTransform* h = Handle.Get()) {
        engine::Vector2 rest = h->anchoredPosition();
        InitHandlePosition = {rest.x, rest.y, 0};
    }
    if (engine::RectTransform* r = rectTransform.Get()) InputUiRidus = r->width() * 0.5f;
    HandleImage = GetComponent<engine::Image>();
    if (engine::Image* b = AutoShootButton.Get()) b->SetSprite(SingleShootIcon);
    AutoFire = false;
    ShowCancel(false);
}

void AimMobile::ShowCancel(bool on) {
    if (engine::Text* t = CancelUi.Get()) t->gameObject().SetActive(on);
}

void AimMobile::OnPointerDown(engine::PointerEventData&) {
    isPress = true;
    isMove = false;
    // In firing mode isAim is still set from the earlier press, because a release in the ring does
    // not clear it.
    if (!ShooterMode)
        if (TopDownInput* input = TopDownInput::instance) input->isAim = true;
    LastPressTime = 0;
}

void AimMobile::OnPointerMove(engine::PointerEventData&) {
    isMove = true;
}

bool AimMobile::IsFireArea() const {
    const engine::RectTransform* handle = Handle.Get();
    const engine::RectTransform* area = rectTransform.Get();
    if (!handle || !area) return false;
    // A stick 200 units wide has a radius of 100, so its ring starts 85 units from the centre.
    return KnobOffset(*area, *handle).Magnitude() >= InputUiRidus - 15;
}

void AimMobile::Aim() {
    TopDownInput* input = TopDownInput::instance;
    engine::RectTransform* handle = Handle.Get();
    engine::RectTransform* area = rectTransform.Get();
    if (isPress && engine::Input::touchCount() > 0 && handle && area) {
        if (const engine::Touch* touch = PickStickTouch(false)) {
            CurTouch = *touch;
            // The knob moves by the finger's delta instead of jumping to the finger, so a tap
            // elsewhere on the stick leaves it in the ring.
            handle->SetPosition(handle->position() + touch->deltaPosition);
            engine::Image* icon = HandleImage.Get();
            if (IsFireArea()) {
                ShowCancel(true);
                ShooterMode = true;
                if (icon) icon->SetSprite(ShootIcon);
            } else {
                ShooterMode = false;
                if (icon) icon->SetSprite(AimIcon);
                ShowCancel(false);
            }
            engine::Vector2 target =
                InputUiRidus > 0 ? KnobOffset(*area, *handle) / InputUiRidus : engine::Vector2{};
            engine::Vector3 velocity{VelocityY.x, VelocityY.y, 0};
            // SmoothDamp needs its velocity from the frame before, hence VelocityY. Normalising
            // afterwards drops the deflection, so readers get a direction and not a strength.
            engine::Vector3 smoothed =
                engine::Vector3::SmoothDamp({CurAimInput.x, CurAimInput.y, 0}, {target.x, target.y, 0},
                                            velocity, SmoothScale, engine::Time::DeltaTime());
            VelocityY = {velocity.x, velocity.y};
            CurAimInput = engine::Vector2{smoothed.x, smoothed.y}.Normalized();
            if (input) input->AimDirection = CurAimInput;
        }
    }
    // Only time held in the ring counts. With LongPressTime 0.5 and frames of 0.25 seconds, the
    // second frame requests a shot, and each later one raises Fire again until the release.
    if (isPress && ShooterMode && AutoFire) {
        LastPressTime += engine::Time::DeltaTime();
        if (LastPressTime >= LongPressTime && input) input->Fire = true;
    }
}

void AimMobile::OnPointerClick(engine::PointerEventData&) {
    // A tap is a press and release without the slightest movement.
    if (!ShooterMode || isMove) return;
    if (TopDownInput* input = TopDownInput::instance) input->Fire = true;
}

void AimMobile::OnPointerUp(engine::PointerEventData&) {
    if (!ShooterMode) {
        if (engine::RectTransform* h = Handle.Get())
            h->SetAnchoredPosition({InitHandlePosition.x, InitHandlePosition.y});
        if (TopDownInput* input = TopDownInput::instance) input->isAim = false;
    }
    isPress = false;
}

void AimMobile::OnDisable() {
    if (!isPress) return;
    // OnPointerUp ignores its event, so an empty one will do.
    engine::PointerEventData release;
    OnPointerUp(release);
}

void AimMobile::SwitchFireMode() {
    AutoFire = !AutoFire;
    if (engine::Image* b = AutoShootButton.Get()) b->SetSprite(AutoFire ? AutoShootIcon : SingleShootIcon);
}

bool AimMobile::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "SwitchFireMode") return false;
    SwitchFireMode();
    return true;
}

} // namespace Quarn::TopDownInput
