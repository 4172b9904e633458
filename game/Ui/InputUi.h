#pragma once
#include "engine/core/Component.h"

namespace Quarn::Ui {

// At start, shows the aim stick and the reload button only when a gun is equipped.
class InputUi : public engine::Component {
public:
    engine::Ref<engine::GameObject> MoveInput;
    engine::Ref<engine::GameObject> AimInput;
    engine::Ref<engine::GameObject> ReloadInput;

protected:
    void Start() override;
};

} // namespace Quarn::Ui
