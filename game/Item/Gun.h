#pragma once
#include "engine/core/Layers.h"
#include "game/Item/AmmoType.h"
#include "game/Item/Weapon.h"
#include "game/Item/WeaponComponents.h"

#include <string>
#include <vector>

namespace engine {
class Light;
}
namespace Quarn::Ui {
class ShootHelper;
}

namespace Quarn::Item {

// The in-hand gun: fires pooled bullets with a cooldown from its magazine and reloads from the
// ammunition of its calibre in the backpack.
class Gun : public Weapon {
public:
    // Where the muzzle flash shows and where bullets appear.
    engine::Ref<engine::Transform> Muzzle;
    engine::Ref<engine::Transform> BulletMuzzle;
    float FireCd = 0; // seconds between shots, at least
    // Rounds in the magazine. They belong to the model, so they survive taking the gun off.
    int BulletStack = 0;
    AmmoType ammoType = AmmoType::_762mm;
    std::string FireSound, MagOutSound, MagINSound, DrawSound, HolsterSound, CockingSound;
    // Flashed on each shot.
    engine::Ref<engine::Light> FireLight;
    std::vector<WeaponComponents> weaponComponents;
    // Game time of the last shot; 0 before the first.
    float LastFireTime = 0;

    // Every manual shot does this much, whatever the record says.
    static constexpr float kBulletDamage = 30;

    // One shot toward the aim target, scattered within the guide's current half-angle.
    bool Fire(engine::GameObject* AimtTarget, const Ui::ShootHelper* shootHelper,
              engine::LayerMask AttackLayer);
    bool CanFire() const;
    // Fills the magazine from the backpack; false when nothing could be taken.
    bool Reload();
    // Takes up to NeedBullet rounds of this gun's calibre from the backpack; returns how many.
    int FillBulletFromBackpack(int NeedBullet);
    // Rounds of this gun's calibre in the backpack.
    int CountBackpackRounds() const;

protected:
    // A hidden gun leaves no light burning.
    void OnDisable() override;

private:
    engine::Routine FireLightE();
    Inventory::QInventory* Backpack() const;

    engine::RoutineHandle flash_;
};

} // namespace Quarn::Item
