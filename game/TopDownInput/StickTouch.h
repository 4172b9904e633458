#pragma once
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace Quarn::TopDownInput {

// The touch a stick follows. Sticks tell touches apart by screen half, not by finger: a lone touch
// drives whichever stick is pressed; with several, the move stick takes the left half (x below half the
// screen width in whole pixels) and the aim stick the right half, the last such touch in the list winning.
const engine::Touch* PickStickTouch(bool leftHalf);

// The knob's offset from the stick area's centre, in the stick's own units.
engine::Vector2 KnobOffset(const engine::RectTransform& stick, const engine::RectTransform& knob);

} // namespace Quarn::TopDownInput
