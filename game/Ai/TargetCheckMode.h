#pragma once

namespace Quarn::Ai {

// How a sight test chooses among several found colliders: the nearest, or any one at random.
enum class TargetCheckMode { Closer = 0, Random = 1 };

} // namespace Quarn::Ai
