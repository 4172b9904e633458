#pragma once
// The debug line of a downward ground check, hung below its owner: hidden while `show` is off, green once
// the ray found the ground, red before. Created on first use and kept in `line`.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class LineRenderer;
}

namespace Quarn::Other {

void ShowGroundRayLine(engine::Component& owner, engine::Ref<engine::LineRenderer>& line, bool show,
                       engine::Vector3 origin, float distance, bool hit);

} // namespace Quarn::Other
