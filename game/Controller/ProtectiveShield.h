/*
 * Plain component data: one integer, starting at 0, without logic.
 */
#pragma once
#include "engine/core/Component.h"

namespace Quarn::Controller {

class ProtectiveShield : public engine::Component {
public:
    int ProtectiveShieldHealthl = 0;
};

} // namespace Quarn::Controller
