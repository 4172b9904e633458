#pragma once
#include "engine/core/Component.h"

namespace Quarn::Ui {

// The vehicle panel: the enter button while the player stands by a vehicle, the exit button while driving.
class EnterUi : public engine::Component {
public:
    bool Entered = false;
    engine::Ref<engine::GameObject> enterUi;
    engine::Ref<engine::GameObject> ExitUi;

    void Enter();
    void Exit();
    void DrivableDestory();

private:
    void ShowButtons(bool driving);
};

} // namespace Quarn::Ui
