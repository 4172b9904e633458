#pragma once
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace Quarn::Controller {
class TopDownShooter;
}

namespace Quarn::Ui {

// The aiming guide: a cone of two edge lines and a centre ray. In firing mode the cone narrows from
// the shooter's start spread to its end spread over the lock time, and shots scatter within it.
class ShootHelper : public engine::Component {
public:
    // Length scale of the centre ray once narrowed.
    float EndLengthScale = 1;
    engine::Ref<engine::RectTransform> LeftLine, RightLine, CenterRay;
    // Source of the spreads and the lock time.
    engine::Ref<Controller::TopDownShooter> topDownShooter;

    void ShowAim();
    void StartAim();
    void EndAim();
    // The cone's current half-angle in degrees: the right edge's roll.
    float HalfAngle() const;

protected:
    void Awake() override;

private:
    float StartSpread() const;
    float EndSpread() const;
    float LockTime() const;
    void SetCone(float leftRoll, float rightRoll);
};

} // namespace Quarn::Ui
