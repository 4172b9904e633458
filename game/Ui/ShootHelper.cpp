/*
 * Poses and animates the aiming guide from spreads read off the shooter at each call; without a
 * shooter they count as 0. ShowAim displays the cone at its start width, StartAim does the same
 * and then launches the narrowing tweens, and EndAim restores the start pose and hides the guide.
 * HalfAngle reads the right edge itself, so during the tween it follows the animation.
 */
#include "game/Ui/ShootHelper.h"

#include "engine/tween/Tween.h"
#include "game/Controller/TopDownShooter.h"

namespace Quarn::Ui {

float ShootHelper::StartSpread() const {
    const Controller::TopDownShooter* shooter = topDownShooter.Get();
    return shooter ? shooter->StartBulletSpread : 0;
}

float ShootHelper::EndSpread() const {
    const Controller::TopDownShooter* shooter = topDownShooter.Get();
    return shooter ? shooter->EndBulletSpread : 0;
}

float ShootHelper::LockTime() const {
    const Controller::TopDownShooter* shooter = topDownShooter.Get();
    return shooter ? shooter->LockTime : 0;
}

float ShootHelper::HalfAngle() const {
    const engine::RectTransform* right = RightLine.Get();
    if (!right) return 0;
    // Euler angles come back in 0..360; a cone edge is a small turn either way.
    const float roll = right->roll();
    // A roll of 350 becomes -10, while 10 stays 10.
    return roll > 180 ? roll - 360 : roll;
}

void ShootHelper::SetCone(float leftRoll, float rightRoll) {
    if (engine::RectTransform* left = LeftLine.Get()) left->SetRoll(leftRoll);
    if (engine::RectTransform* right = RightLine.Get()) right->SetRoll(rightRoll);
    // Undoes the scale that an earlier StartAim tween left on the ray.
    if (engine::RectTransform* ray = CenterRay.Get()) ray->SetLocalScale(engine::Vector3::One());
}

void ShootHelper::Awake() {
    gameObject().SetActive(false);
    SetCone(-StartSpread() / 2, EndSpread() / 2);
}

void ShootHelper::ShowAim() {
    gameObject().SetActive(true);
    SetCone(-StartSpread() / 2, StartSpread() / 2);
}

void ShootHelper::StartAim() {
    // The turns below are relative, so the edges must be back at the start spread first; otherwise
    // a second aim would narrow from an already narrowed cone.
    ShowAim();
    auto& tweens = engine::TweenManager::Of(scene());
    // Only the guide's own narrowing starts over: other tweens (damage numbers, tips) play on.
    for (engine::RectTransform* part : {LeftLine.Get(), RightLine.Get(), CenterRay.Get()})
        if (part) tweens.KillTweensOf(part->transform());
    const float s = StartSpread(), e = EndSpread(), t = LockTime();
    // With a start spread of 30 and an end spread of 10 this is 15 - 5 = 10: the left edge turns
    // from -15 to -5 and the right one from 15 to 5.
    const float narrowing = s / 2 - e / 2;
    if (engine::RectTransform* left = LeftLine.Get())
        tweens.LocalRotate(left->transform(), {0, 0, narrowing}, t)
            .SetRelative()
            .SetEase(engine::Ease::OutCirc)
            .Restart();
    if (engine::RectTransform* right = RightLine.Get())
        tweens.LocalRotate(right->transform(), {0, 0, -narrowing}, t)
            .SetRelative()
            .SetEase(engine::Ease::OutCirc)
            .Restart();
    if (engine::RectTransform* ray = CenterRay.Get()) {
        // The ray thins in proportion to the spread, 10 / 30 of EndLengthScale in that example. A
        // start spread of 0 would divide by zero, so the full scale is used.
        const float width = s != 0 ? e / s * EndLengthScale : EndLengthScale;
        tweens.Scale(ray->transform(), {width, EndLengthScale, 1}, t)
            .SetEase(engine::Ease::OutCirc)
            .Restart();
    }
}

void ShootHelper::EndAim() {
    SetCone(-StartSpread() / 2, StartSpread() / 2);
    gameObject().SetActive(false);
}

} // namespace Quarn::Ui
