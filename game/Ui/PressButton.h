/*
 * Each pointer handler invokes its own hook and drops the event data, so listeners learn that
 * something happened but not where. No press state is kept between the three calls, so pairing a
 * press with its release is up to the listeners.
 */
#pragma once
#include "engine/core/EventHook.h"
#include "engine/ui/PointerEvents.h"

namespace Quarn::Ui {

// Forwards press, release and click to hooks that the scene wires.
class PressButton : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler {
public:
    engine::EventHook<> PresseEvent;
    engine::EventHook<> UpEvent;
    engine::EventHook<> ClickEvent;

    void OnPointerDown(engine::PointerEventData&) override { PresseEvent.Invoke(); }
    void OnPointerUp(engine::PointerEventData&) override { UpEvent.Invoke(); }
    void OnPointerClick(engine::PointerEventData&) override { ClickEvent.Invoke(); }
};

} // namespace Quarn::Ui
