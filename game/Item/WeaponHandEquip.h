#pragma once
#include "engine/core/Component.h"
#include "game/Item/Weapon.h"

#include <vector>

namespace Quarn::Item {

// The weapon models held in the hands, matched to items by their record's ItemID.
class WeaponHandEquip : public engine::Component {
public:
    std::vector<engine::Ref<Weapon>> HandEquipWeapons;

    void ShowWeapon(int WeaponID);
    void HideWeapon(int WeaponID);
    // The first model for that ItemID, or null.
    Weapon* GetWeapon(int WeaponID);
    void HideAll();

protected:
    void Start() override;

private:
    void Gather();
    void SetActive(int WeaponID, bool active);
    bool gathered_ = false;
};

} // namespace Quarn::Item
