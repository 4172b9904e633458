#pragma once
// The game screen's bar of the equipped gun (with its round count in the backpack) and melee weapon.
#include "engine/core/Component.h"

namespace engine {
class Image;
class Slider;
class Text;
} // namespace engine
namespace Quarn::Controller {
class EquipController;
}

namespace Quarn::Ui {

class QuickEquipmentBar : public engine::Component {
public:
    engine::Ref<engine::Text> BulletAmountText;
    engine::Ref<engine::Image> BulletAmountImage;
    engine::Ref<engine::Image> LongRangeImage;
    engine::Ref<engine::Slider> LongRangeDurable;
    engine::Ref<engine::Image> MeleeImage;
    engine::Ref<engine::Slider> MeleeDurable;
    // Whose equipment the bar shows.
    engine::Ref<Controller::EquipController> equipController;

    void UpdateQuickSlot();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override { UpdateQuickSlot(); }
    void Update() override;
};

} // namespace Quarn::Ui
