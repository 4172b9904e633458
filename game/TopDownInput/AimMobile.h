#pragma once
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
struct Sprite;
}

namespace Quarn::TopDownInput {

// The aim stick on the right of the screen. Dragging inside it aims; dragging the knob into its rim (the
// firing ring) enters firing mode, where a tap fires once and, with automatic fire on, holding fires.
class AimMobile : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IPointerMoveHandler,
                  public engine::IPointerClickHandler {
public:
    engine::Ref<engine::RectTransform> Handle;
    float LongPressTime = 0.5f;
    float SmoothScale = 0.05f;
    const engine::Sprite* ShootIcon = nullptr;
    const engine::Sprite* AimIcon = nullptr;
    engine::Ref<engine::Image> AutoShootButton;
    const engine::Sprite* AutoShootIcon = nullptr;
    const engine::Sprite* SingleShootIcon = nullptr;
    engine::Ref<engine::Text> CancelUi;
    engine::Ref<engine::Image> HandleImage;
    bool isPress = false;
    engine::Touch CurTouch;
    engine::Vector3 InitHandlePosition;
    engine::Ref<engine::RectTransform> rectTransform;
    float InputUiRidus = 0;
    bool ShooterMode = false;
    bool isMove = false;
    bool AutoFire = false;
    float LastPressTime = 0;
    engine::Vector2 VelocityY;
    engine::Vector2 CurAimInput;

    // Bound to the fire-mode toggle button.
    void SwitchFireMode();
    // The knob lies in the firing ring: at least InputUiRidus - 15 from the stick's centre.
    bool IsFireArea() const;
    // The per-frame update of the stick.
    void Aim();

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerMove(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void Update() override { Aim(); }
    // Hidden while held: released now, as the finger's release would never reach the stick.
    void OnDisable() override;

private:
    void ShowCancel(bool on);
};

} // namespace Quarn::TopDownInput
