#pragma once
// The weapon card of the automatic-shooter mode: the shooter's current gun.
#include "engine/core/Component.h"

namespace engine {
class Image;
class Text;
} // namespace engine
namespace Quarn::Controller {
class TDCharacterShooter;
}

namespace Quarn::Ui {

class ItemDetails : public engine::Component {
public:
    engine::Ref<engine::Image> WeaponIcon;
    engine::Ref<engine::Text> WeaponDescribe, WeaponName, WeaponCd, WeaponRange, WeaponDamage;
    // The automatic shooter whose gun the card shows; when unset, the one on the object the player
    // controls at the time (GameManager's Player), which gets its shooter only once it has landed.
    engine::Ref<Controller::TDCharacterShooter> shooter;

    void ShowItemDetails();
    void HideItemDetails();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Ui
