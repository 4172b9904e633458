#pragma once
#include "engine/core/Component.h"

namespace Quarn::Ui {

// Marks the character state view of the equipment tabs.
class StateUi : public engine::Component {};

} // namespace Quarn::Ui
