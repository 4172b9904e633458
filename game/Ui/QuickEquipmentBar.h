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

    // Shows the equipped gun and melee weapon. The bar also calls it itself on the frame it sees the
    // equipment differ from what it shows: taking a weapon off raises none of the equipment hooks.
    void UpdateQuickSlot();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override { UpdateQuickSlot(); }
    void Update() override;

private:
    // What the bar shows now.
    const void* shownGun_ = nullptr;
    const void* shownMelee_ = nullptr;
};

} // namespace Quarn::Ui
