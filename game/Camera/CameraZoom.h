#pragma once
#include "engine/core/Component.h"
#include "engine/input/Input.h"

namespace Quarn::Ui {

// Two-finger pinch in the middle of the screen: spreading the fingers widens the view by a fifth of
// the change in their distance (through CameraManager::SetZomm).
class CameraZoom : public engine::Component {
public:
    bool OpenZoom = true;
    engine::Touch touch1;
    engine::Touch touch2;
    float LastDistance = 0; // pixels
    bool FirstTouch = true;
    float CurDistance = 0; // pixels
    float Zoom = 0;

    // Whether the first / second touch lies in the middle third of the screen on both axes.
    bool CheckTouch1() const { return InMiddleThird(touch1.position); }
    bool CheckTouch2() const { return InMiddleThird(touch2.position); }

protected:
    void Update() override;

private:
    static bool InMiddleThird(engine::Vector2 p);
};

} // namespace Quarn::Ui
