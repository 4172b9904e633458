#pragma once
// The search button: shown while the player stands at a crate that fills itself with loot.
#include "engine/core/Component.h"

namespace Quarn::Ui {

class RumageUi : public engine::Component {
protected:
    void Start() override;
};

} // namespace Quarn::Ui
