#pragma once
#include "engine/core/Component.h"

namespace engine {
class Image;
class Text;
} // namespace engine
namespace Quarn::Item {
struct WeaponDB;
}

namespace Quarn::Ui {

// The small panel that offers the gun lying under the player; its accept button takes it.
class TDChangeWeaponUI : public engine::Component {
public:
    const Item::WeaponDB* CurWeapon = nullptr;
    engine::Ref<engine::Image> WeaponIcon;
    engine::Ref<engine::Text> WeaponName;

    void Show(const Item::WeaponDB* weaponDB);
    void Hide();
    // Bound to the accept button: the player's shooter takes the offered gun.
    void ChangeWeapon();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Ui
