#pragma once
#include "engine/core/Component.h"
#include "game/Item/Weapon.h"

#include <vector>

namespace Quarn::Item {

// The weapon models shown on the body while not in use, matched to items by their record itself.
class WeaponShows : public engine::Component {
public:
    std::vector<engine::Ref<Weapon>> EquipWeapons;

    void ShowWeapon(const WeaponDB* weaponDB);
    void HideWeapon(const WeaponDB* weaponDB);

protected:
    void Start() override;

private:
    void Gather();
    void SetActive(const WeaponDB* weaponDB, bool active);
    bool gathered_ = false;
};

} // namespace Quarn::Item
