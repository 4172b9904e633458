#include "game/Camera/CameraZoom.h"

#include "game/Camera/CameraManager.h"

namespace Quarn::Ui {

bool CameraZoom::InMiddleThird(engine::Vector2 p) {
    engine::Vector2 screen = engine::Input::screenSize();
    // Thirds in whole pixels, bounds included.
    const int thirdW = static_cast<int>(screen.x) / 3;
    const int thirdH = static_cast<int>(screen.y) / 3;
    return p.x >= static_cast<float>(thirdW) && p.x <= static_cast<float>(2 * thirdW) &&
           p.y >= static_cast<float>(thirdH) && p.y <= static_cast<float>(2 * thirdH);
}

void CameraZoom::Update() {
    if (!OpenZoom) {
        FirstTouch = true;
        return;
    }
    // A pinch pauses while the finger count is wrong; it resumes from the last distance it saw.
    if (engine::Input::touchCount() != 2) return;
    touch1 = engine::Input::GetTouch(0);
    touch2 = engine::Input::GetTouch(1);
    if (!CheckTouch1() || !CheckTouch2()) {
        FirstTouch = true;
        return;
    }
    CurDistance = engine::Vector2::Distance(touch1.position, touch2.position);
    if (FirstTouch) {
        LastDistance = CurDistance;
        FirstTouch = false;
    }
    Zoom = CurDistance - LastDistance;
    if (Camera::CameraManager* rig = Camera::CameraManager::_Instance) rig->SetZomm(Zoom);
    LastDistance = CurDistance;
}

} // namespace Quarn::Ui
