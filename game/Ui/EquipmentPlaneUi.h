#pragma once
// The equipment screen's two tabs, one shown at a time: the equipment panel and the character state view.
#include "engine/core/Component.h"

namespace Quarn::Ui {

class EquipmentUi;
class StateUi;

class EquipmentPlaneUi : public engine::Component {
public:
    engine::Ref<EquipmentUi> equipmentUi;
    engine::Ref<StateUi> stateUi;

    void ShowEquipmentUi();
    void ShowStateUi();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Ui
