#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "game/Inventory/Inventory.h"
#include "game/Item/ItemEntity.h"

namespace Quarn::Item {
class Gun;
class MeleeWeapon;
class WeaponHandEquip;
class WeaponShows;
enum class EquipmentPart;
} // namespace Quarn::Item
namespace Quarn::Inventory {
class QInventory;
}

namespace Quarn::Controller {

class TopDownController;

// What the character wears and holds: one gun, one melee weapon and eight armour pieces, moved between
// the backpack and the slots. Weapons are pre-built models under the character, picked by the item's
// catalogue identity. Armour only fills its slot; nothing reads its values in combat.
class EquipController : public engine::Component, public Inventory::Inventory {
public:
    EquipController();

    engine::Ref<Item::Gun> EquipedGun;
    engine::Ref<Item::MeleeWeapon> EquipedMeleeWeapon;
    // Each slot always holds an entity; an empty slot an empty one.
    Item::ItemEntityPtr BodyArmor, FaceArmor, HandArmor, HeadArmor, KnapsackArmor, LegArmor, ShoesArmor,
        TopsArmor;
    engine::EventHook<> EquipmentGunEvent, RemoveGunEvent, EquipmentMeleeWeaponEvent, RemoveMeleeWeaponEvent,
        ReplaceMeleeWeaponEvent;
    // Rounds in the backpack that fit the equipped gun.
    int CurrtentGunAllBullet = 0;
    engine::Ref<Item::WeaponHandEquip> WeaponHandEquip;
    engine::Ref<Item::WeaponShows> WeaponShows;
    engine::Ref<TopDownController> topDownController;
    engine::Ref<::Quarn::Inventory::QInventory> qInventory;

    // Equips an item from the backpack. False, changing nothing, when it cannot be worn or held.
    bool Equiop(const Item::ItemEntityPtr& itemEntity);
    // Takes off the equipped thing of that item's part into the backpack (at `index` for the second).
    bool UnEquip(const Item::ItemEntityPtr& itemEntity);
    bool UnEquip(const Item::ItemEntityPtr& itemEntity, int index);
    void UpdateCurrtentGunAllBullet();
    void CurrtentGunAllBulletDelete1() { --CurrtentGunAllBullet; }
    void ShowGunWeapon();
    void HideGunWeapon();
    void ShowMeleeWeapon();
    void HideMeleeWeapon();
    // The armour slot of a part; null for the weapon parts.
    Item::ItemEntityPtr* ArmorSlot(Item::EquipmentPart part);

    // The slots are not a container: moving items in or out goes through Equiop and UnEquip.
    bool Add(const Item::ItemEntityPtr&) override { return false; }
    bool Remove(int) override { return false; }
    bool Remove(const Item::ItemEntityPtr&) override { return false; }
    Item::ItemEntityPtr Get(int) const override { return nullptr; }
    bool Replace(int, int) override { return false; }
    bool Add(const Item::ItemEntityPtr&, int) override { return false; }
    bool HaveSpace() const override { return false; }
    int HaveSpaceNumber() const override { return 0; }
    int HaveAllNumber() const override { return 0; }

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Awake() override;
    void Start() override;

private:
    bool EquipArmor(const Item::ItemEntityPtr& itemEntity);
    bool EquipGun(const Item::ItemEntityPtr& itemEntity);
    bool EquipMelee(const Item::ItemEntityPtr& itemEntity);
    bool TakeOff(const Item::ItemEntityPtr& itemEntity, int index);
    bool PutInBackpack(const Item::ItemEntityPtr& entity, int index);
    ::Quarn::Inventory::QInventory* Backpack();
};

} // namespace Quarn::Controller
