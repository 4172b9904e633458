/*
 * Moves equipment between the backpack and the character's armour slots and weapon hands. Equiop
 * picks the path by item type; both UnEquip overloads share TakeOff, which returns an item through
 * PutInBackpack. Armour lives in entity slots, while a held weapon is a hand model that carries
 * its entity and current durability. The paths test what can fail before they change what is
 * equipped, so a false result leaves the equipment as it was. Weapon events fire once the swap is
 * done.
 */
#include "game/Controller/EquipController.h"

#include "game/Controller/TopDownController.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/ArmorDB.h"
#include "game/Item/Gun.h"
#include "game/Item/MeleeWeapon.h"
#include "game/Item/WeaponHandEquip.h"
#include "game/Item/WeaponShows.h"

namespace Quarn::Controller {

using Item::EquipmentPart;
using Item::ItemEntityPtr;

// Slots start with empty entities rather than null; a slot counts as free when its entity has no
// itemDB.
EquipController::EquipController()
    : BodyArmor(Item::NewItemEntity()), FaceArmor(Item::NewItemEntity()), HandArmor(Item::NewItemEntity()),
      HeadArmor(Item::NewItemEntity()), KnapsackArmor(Item::NewItemEntity()), LegArmor(Item::NewItemEntity()),
      ShoesArmor(Item::NewItemEntity()), TopsArmor(Item::NewItemEntity()) {}

void EquipController::Awake() {
    if (!qInventory) qInventory = GetComponent<::Quarn::Inventory::QInventory>();
}

void EquipController::Start() {
    if (!topDownController) topDownController = GetComponent<TopDownController>();
    if (!qInventory) qInventory = GetComponent<::Quarn::Inventory::QInventory>();
}

::Quarn::Inventory::QInventory* EquipController::Backpack() {
    // Looks the inventory up on demand, so this also works before Awake; the result is null when
    // there is none.
    if (!qInventory) qInventory = GetComponent<::Quarn::Inventory::QInventory>();
    return qInventory.Get();
}

// Returns the slot's address so that callers can replace the entity in it. Parts that are not
// armour, such as the weapon parts, give null.
ItemEntityPtr* EquipController::ArmorSlot(EquipmentPart part) {
    switch (part) {
    case EquipmentPart::Head:
        return &HeadArmor;
    case EquipmentPart::Body:
        return &BodyArmor;
    case EquipmentPart::Tops:
        return &TopsArmor;
    case EquipmentPart::Leg:
        return &LegArmor;
    case EquipmentPart::Shoes:
        return &ShoesArmor;
    case EquipmentPart::Hand:
        return &HandArmor;
    case EquipmentPart::Face:
        return &FaceArmor;
    case EquipmentPart::Knapsack:
        return &KnapsackArmor;
    default:
        return nullptr;
    }
}

bool EquipController::Equiop(const ItemEntityPtr& itemEntity) {
    if (!itemEntity || !itemEntity->itemDB) return false;
    switch (itemEntity->itemDB->ItemType) {
    case Item::ItemType::Armor:
        return EquipArmor(itemEntity);
    case Item::ItemType::Weaponn: {
        // The item type alone is not enough: the record must also be a WeaponDB, whose weaponType
        // then chooses the hand.
        const auto* weapon = itemEntity->itemDB->As<Item::WeaponDB>();
        if (!weapon) return false;
        if (weapon->weaponType == Item::WeaponType::Gun) return EquipGun(itemEntity);
        if (weapon->weaponType == Item::WeaponType::MeleeWeapon) return EquipMelee(itemEntity);
        return false;
    }
    default:
        return false;
    }
}

// Armour already worn goes to the backpack first, and if that fails the slot keeps it. Unlike the
// weapon paths, this does not take itemEntity out of the backpack.
bool EquipController::EquipArmor(const ItemEntityPtr& itemEntity) {
    const auto* armor = itemEntity->itemDB->As<Item::ArmorDB>();
    ItemEntityPtr* slot = armor ? ArmorSlot(armor->equipmentPart) : nullptr;
    if (!slot) return false;
    if (*slot && (*slot)->itemDB) {
        ::Quarn::Inventory::QInventory* backpack = Backpack();
        if (!backpack || !backpack->Add(*slot)) return false;
    }
    *slot = itemEntity;
    return true;
}

// Looks up the hand model by ItemID; the cast rejects a model that is not a gun. An empty hand
// takes the short path, while a held gun is swapped into the backpack.
bool EquipController::EquipGun(const ItemEntityPtr& itemEntity) {
    Item::WeaponHandEquip* hands = WeaponHandEquip.Get();
    // A gun without a model in the hands cannot be held; refusing keeps the item in the backpack.
    auto* model = hands ? dynamic_cast<Item::Gun*>(hands->GetWeapon(itemEntity->itemDB->ItemID)) : nullptr;
    ::Quarn::Inventory::QInventory* backpack = Backpack();
    if (!model || !backpack) return false;
    Item::WeaponShows* shows = WeaponShows.Get();

    Item::Gun* old = EquipedGun.Get();
    // With nothing to give back, no free space is needed.
    if (!old) {
        EquipedGun = model;
        model->_itemEntity = itemEntity;
        if (shows) shows->ShowWeapon(model->weaponDB);
        backpack->Remove(itemEntity);
        model->CurDurability = itemEntity->CurDurability;
        // Counts through EquipedGun, so it must come after the new model is set; the event follows
        // so that listeners see the new count.
        UpdateCurrtentGunAllBullet();
        EquipmentGunEvent.Invoke();
        return true;
    }

    // Checked before anything changes. It asks for free space even though the new gun leaves the
    // backpack before the old one goes in.
    if (!backpack->HaveSpace()) return false;
    if (shows) shows->HideWeapon(old->weaponDB);
    // The old gun's hand model would otherwise stay up if the swap happens while aiming.
    if (old != model) old->gameObject().SetActive(false);
    EquipedGun = model;
    if (shows) shows->ShowWeapon(model->weaponDB);
    // Must be built before the model's durability is overwritten, because two guns with the same
    // ItemID can share one model. Swapping a gun at 40 for one at 90 returns an entity at 40; in
    // the reverse order it would return 90.
    const ItemEntityPtr oldEntity = Item::NewItemEntity(old->weaponDB, 1, old->CurDurability);
    model->CurDurability = itemEntity->CurDurability;
    model->_itemEntity = itemEntity;
    backpack->Remove(itemEntity);
    backpack->Add(oldEntity);
    UpdateCurrtentGunAllBullet();
    EquipmentGunEvent.Invoke();
    ReplaceMeleeWeaponEvent.Invoke();
    return true;
}

// Follows the same steps as EquipGun for the melee hand, without a round count.
bool EquipController::EquipMelee(const ItemEntityPtr& itemEntity) {
    Item::WeaponHandEquip* hands = WeaponHandEquip.Get();
    auto* model =
        hands ? dynamic_cast<Item::MeleeWeapon*>(hands->GetWeapon(itemEntity->itemDB->ItemID)) : nullptr;
    ::Quarn::Inventory::QInventory* backpack = Backpack();
    if (!model || !backpack) return false;
    Item::WeaponShows* shows = WeaponShows.Get();

    Item::MeleeWeapon* old = EquipedMeleeWeapon.Get();
    if (!old) {
        EquipedMeleeWeapon = model;
        if (shows) shows->ShowWeapon(model->weaponDB);
        model->_itemEntity = itemEntity;
        backpack->Remove(itemEntity);
        model->CurDurability = itemEntity->CurDurability;
        EquipmentMeleeWeaponEvent.Invoke();
        return true;
    }

    if (!backpack->HaveSpace()) return false;
    if (shows) shows->HideWeapon(old->weaponDB);
    // When both weapons share a model, hiding the old one would hide the new one too.
    if (old != model) old->gameObject().SetActive(false);
    EquipedMeleeWeapon = model;
    if (shows) shows->ShowWeapon(model->weaponDB);
    // As with guns, the old durability is saved before a shared model takes the new value.
    const ItemEntityPtr oldEntity = Item::NewItemEntity(old->weaponDB, 1, old->CurDurability);
    model->_itemEntity = itemEntity;
    model->CurDurability = itemEntity->CurDurability;
    backpack->Remove(itemEntity);
    backpack->Add(oldEntity);
    EquipmentMeleeWeaponEvent.Invoke();
    return true;
}

bool EquipController::UnEquip(const ItemEntityPtr& itemEntity) {
    // A negative index lets the backpack choose the place.
    return TakeOff(itemEntity, -1);
}

bool EquipController::UnEquip(const ItemEntityPtr& itemEntity, int index) {
    return TakeOff(itemEntity, index);
}

bool EquipController::PutInBackpack(const ItemEntityPtr& entity, int index) {
    ::Quarn::Inventory::QInventory* backpack = Backpack();
    if (!backpack || !entity) return false;
    return index < 0 ? backpack->Add(entity) : backpack->Add(entity, index);
}

// The passed item only selects the slot or hand through its equipmentPart; what comes off is
// whatever is equipped there, even if it is a different item.
bool EquipController::TakeOff(const ItemEntityPtr& itemEntity, int index) {
    if (!itemEntity || !itemEntity->itemDB) return false;
    const auto* equip = itemEntity->itemDB->As<Item::EquipItemDB>();
    if (!equip) return false;
    if (itemEntity->itemDB->ItemType == Item::ItemType::Armor) {
        ItemEntityPtr* slot = ArmorSlot(equip->equipmentPart);
        if (!slot || !*slot || !(*slot)->itemDB) return false;
        // The slot is emptied only after the backpack has accepted the armour, so a refused item
        // stays on.
        if (!PutInBackpack(*slot, index)) return false;
        *slot = Item::NewItemEntity();
        return true;
    }
    if (itemEntity->itemDB->ItemType != Item::ItemType::Weaponn) return false;
    // Nothing held in that hand is nothing to take off.
    if (equip->equipmentPart == EquipmentPart::MeleeWeapon) {
        Item::MeleeWeapon* melee = EquipedMeleeWeapon.Get();
        // The entity stored on the model when it was equipped goes back, and the hand is cleared
        // only if the backpack takes it.
        if (!melee || !PutInBackpack(melee->_itemEntity, index)) return false;
        EquipedMeleeWeapon = nullptr;
        return true;
    }
    if (equip->equipmentPart == EquipmentPart::GunWeapon) {
        Item::Gun* gun = EquipedGun.Get();
        if (!gun || !PutInBackpack(gun->_itemEntity, index)) return false;
        EquipedGun = nullptr;
        return true;
    }
    return false;
}

void EquipController::UpdateCurrtentGunAllBullet() {
    // Without a gun the last count stays as it is.
    if (const Item::Gun* gun = EquipedGun.Get()) CurrtentGunAllBullet = gun->CountBackpackRounds();
}

// The show and hide methods switch only the model's object; the weapon stays equipped, and an
// empty hand is ignored.
void EquipController::ShowGunWeapon() {
    if (Item::Gun* gun = EquipedGun.Get()) gun->gameObject().SetActive(true);
}

void EquipController::HideGunWeapon() {
    if (Item::Gun* gun = EquipedGun.Get()) gun->gameObject().SetActive(false);
}

void EquipController::ShowMeleeWeapon() {
    if (Item::MeleeWeapon* melee = EquipedMeleeWeapon.Get()) melee->gameObject().SetActive(true);
}

void EquipController::HideMeleeWeapon() {
    if (Item::MeleeWeapon* melee = EquipedMeleeWeapon.Get()) melee->gameObject().SetActive(false);
}

// Lets these methods be called by name; the argument is ignored, and an unknown name returns
// false.
bool EquipController::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "ShowGunWeapon")
        ShowGunWeapon();
    else if (name == "HideGunWeapon")
        HideGunWeapon();
    else if (name == "ShowMeleeWeapon")
        ShowMeleeWeapon();
    else if (name == "HideMeleeWeapon")
        HideMeleeWeapon();
    else if (name == "UpdateCurrtentGunAllBullet")
        UpdateCurrtentGunAllBullet();
    else if (name == "CurrtentGunAllBulletDelete1")
        CurrtentGunAllBulletDelete1();
    else
        return false;
    return true;
}

} // namespace Quarn::Controller
