#pragma once
#include "engine/core/Component.h"

namespace Quarn::Intensify {

// The place for tower upgrades; it holds nothing and does nothing yet.
class IntensifyManager : public engine::Component {};

} // namespace Quarn::Intensify
