/*
 * Shared helpers of both sticks: one picks the touch to follow, the other measures the knob's
 * deflection.
 */
#include "game/TopDownInput/StickTouch.h"

namespace Quarn::TopDownInput {

const engine::Touch* PickStickTouch(bool leftHalf) {
    const auto& touches = engine::Input::touches();
    if (touches.empty()) return nullptr;
    if (touches.size() == 1) return &touches.front();
    // Integer division: a width of 1081 gives 540, so x 539 is left and 540 right. Null comes back
    // when no touch lies in the wanted half.
    const int half = static_cast<int>(engine::Input::screenSize().x) / 2;
    const engine::Touch* pick = nullptr;
    for (const engine::Touch& t : touches)
        if ((t.position.x < static_cast<float>(half)) == leftHalf) pick = &t;
    return pick;
}

engine::Vector2 KnobOffset(const engine::RectTransform& stick, const engine::RectTransform& knob) {
    return stick.SurfaceToLocal(knob.position()) - stick.rect().center();
}

} // namespace Quarn::TopDownInput
