#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Quarn::Ui {

// The HUD panel that shows the gun the player's automatic shooter carries.
class TDAutoShooterUi : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
public:
    engine::Ref<engine::Image> WeaponIcon;
    engine::EventHook<> PointerDownEvent;
    engine::EventHook<> PointerUpEvent;
    engine::Ref<engine::Text> WeaponName;

    void UpdateWeapon();

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

protected:
    void Start() override;
};

} // namespace Quarn::Ui
