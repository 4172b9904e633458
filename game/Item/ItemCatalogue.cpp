/*
 * Turns the JSON item files into typed records and answers lookups on them. LoadFolder passes its
 * sorted files to LoadFile, which wraps each entry in an EntryReader and lets the entry's type
 * pick a read function from kRecordClasses. That function fills the shared fields through ReadItem
 * and then its own, and RejectUnknownFields runs after it, since a field counts as known once a
 * reader has asked for it. An entry is stored in entries_ after it has passed these checks, and
 * both key maps hold positions in that vector.
 */
#include "game/Item/ItemCatalogue.h"

#include "engine/assets/Json.h"
#include "game/Item/AmmoDB.h"
#include "game/Item/ArmorDB.h"
#include "game/Item/ButtstockDB.h"
#include "game/Item/DrugDB.h"
#include "game/Item/FoodDB.h"
#include "game/Item/GunDB.h"
#include "game/Item/MagazineDB.h"
#include "game/Item/ResourceDB.h"
#include "game/Item/SightDB.h"
#include "game/Item/SuppressedDB.h"

#include <algorithm>
#include <set>

namespace Quarn::Item {

namespace {

using engine::JsonNode;

// The index of a name is cast straight to ItemLevel, so the list must keep the enum's order:
// "veryHigh" is at index 2 and becomes ItemLevel::veryHigh. The lists below are used the same way
// with their own enums; a new enum value needs its name at the matching place.
const std::vector<std::string_view> kItemLevels = {"normal", "high", "veryHigh", "highest"};
const std::vector<std::string_view> kEquipmentParts = {
    "Head", "Body", "Tops", "Leg", "Shoes", "Hand", "Face", "Knapsack", "MeleeWeapon", "GunWeapon"};
const std::vector<std::string_view> kWeaponTypes = {"Gun", "MeleeWeapon", "Bow"};
const std::vector<std::string_view> kGunTypes = {"AssaultRifle", "Shotgun",    "Pistol",
                                                 "Rifle",        "MachineGun", "Submachine"};
const std::vector<std::string_view> kAmmoTypes = {"_762mm", "_556mm", "ShotgunAmmo",
                                                  "_9mm",   "_45mm",  "MachineGunAmmo"};

// Reads the members of one entry and remembers which it read, so that a misspelt or foreign field is
// reported instead of being silently left at 0.
class EntryReader {
public:
    explicit EntryReader(const JsonNode& node) : node_(node) {}

    JsonNode Required(std::string_view key) {
        seen_.emplace(key);
        return node_[key];
    }
    // Marks the key as known even when it is absent; that is harmless because RejectUnknownFields
    // looks just at members the entry has.
    bool Has(std::string_view key) {
        seen_.emplace(key);
        return node_.Has(key);
    }
    std::string Text(std::string_view key) { return Has(key) ? node_[key].AsString() : std::string(); }
    std::string RequiredText(std::string_view key) {
        JsonNode value = Required(key);
        std::string text = value.AsString();
        if (text.empty()) value.Fail("expected a non-empty string");
        return text;
    }
    bool Flag(std::string_view key) { return Has(key) && node_[key].AsBool(); }
    // The minimum applies to a value that is present; a field left out gives 0 without being
    // checked.
    int Int(std::string_view key, int min = 0) { return Has(key) ? node_[key].AsInt(min) : 0; }
    int RequiredInt(std::string_view key, int min) { return Required(key).AsInt(min); }
    float Float(std::string_view key, float min = 0) { return Has(key) ? node_[key].AsFloat(min) : 0.0f; }
    float RequiredFloat(std::string_view key, float min) { return Required(key).AsFloat(min); }
    float RequiredPositive(std::string_view key) {
        JsonNode value = Required(key);
        float v = value.AsFloat(0);
        if (v <= 0) value.Fail("expected a number above 0, got 0");
        return v;
    }
    // A name left out gives the enum's value 0: an omitted itemLevel is ItemLevel::normal, and a
    // magazine's omitted gunType is GunType::AssaultRifle.
    template <class E> E Choice(std::string_view key, const std::vector<std::string_view>& names) {
        return Has(key) ? static_cast<E>(node_[key].AsChoice(names)) : E{};
    }
    template <class E> E RequiredChoice(std::string_view key, const std::vector<std::string_view>& names) {
        return static_cast<E>(Required(key).AsChoice(names));
    }

    // Must run after the record's read function; called earlier it would report fields that had
    // not been asked for yet.
    void RejectUnknownFields() const {
        for (const auto& [key, value] : node_.Members())
            if (!seen_.contains(key)) value.Fail("unknown field \"" + key + "\"");
    }

private:
    const JsonNode& node_;
    std::set<std::string, std::less<>> seen_;
};

void ReadItem(EntryReader& in, ItemDB& item) {
    item.ItemID = in.RequiredInt("ItemID", 0);
    item.ItemName = in.RequiredText("ItemName");
    item.ItemIcon = in.Text("ItemIcon");
    item.ItemDescribe = in.Text("ItemDescribe");
    item.ItemPrefab = in.Text("ItemPrefab");
    item.itemLevel = in.Choice<ItemLevel>("itemLevel", kItemLevels);
    // Read before MaxStack because it decides whether that field is needed: a stackable kind must
    // give at least 1, another may leave it out and gets 0.
    item.CanStack = in.Flag("CanStack");
    // A stackable kind with no room per slot would take units off the stacks it merges into.
    item.MaxStack = item.CanStack ? in.RequiredInt("MaxStack", 1) : in.Int("MaxStack");
    item.ItemWeight = in.Float("ItemWeight");
    item.CanUse = in.Flag("CanUse");
    item.CanEquip = in.Flag("CanEquip");
    item.CanDrop = in.Flag("CanDrop");
    item.CanDestory = in.Flag("CanDestory");
    item.CanDurability = in.Flag("CanDurability");
}

std::unique_ptr<ItemDB> ReadAmmo(EntryReader& in) {
    auto ammo = std::make_unique<AmmoDB>();
    ReadItem(in, *ammo);
    // Kind fields such as this are set from the class and not read, so an entry that spells out
    // "ItemType" fails as having an unknown field.
    ammo->ItemType = ItemType::Ammo;
    ammo->ammoType = in.RequiredChoice<AmmoType>("ammoType", kAmmoTypes);
    return ammo;
}

std::unique_ptr<ItemDB> ReadDrug(EntryReader& in) {
    auto drug = std::make_unique<DrugDB>();
    ReadItem(in, *drug);
    drug->ItemType = ItemType::Consumables;
    drug->consumablesType = ConsumablesDB::ConsumablesType::Drug;
    drug->ReplyHealth = in.RequiredFloat("ReplyHealth", 0);
    drug->DrugStoreValue = in.Float("DrugStoreValue");
    return drug;
}

std::unique_ptr<ItemDB> ReadFood(EntryReader& in) {
    auto food = std::make_unique<FoodDB>();
    ReadItem(in, *food);
    food->ItemType = ItemType::Consumables;
    food->consumablesType = ConsumablesDB::ConsumablesType::food;
    food->ReplyHunger = in.Float("ReplyHunger");
    food->ReplyWater = in.Float("ReplyWater");
    food->FoodStoreValue = in.Float("FoodStoreValue");
    food->WaterStoreValue = in.Float("WaterStoreValue");
    return food;
}

std::unique_ptr<ItemDB> ReadArmour(EntryReader& in) {
    auto armour = std::make_unique<ArmorDB>();
    ReadItem(in, *armour);
    armour->ItemType = ItemType::Armor;
    // The node is kept so that the later failure can point at this field. A name from the list is
    // not enough here, since the list also holds MeleeWeapon and GunWeapon.
    JsonNode part = in.Required("equipmentPart");
    armour->equipmentPart = static_cast<EquipmentPart>(part.AsChoice(kEquipmentParts));
    if (!IsArmourPart(armour->equipmentPart))
        part.Fail("armour is worn on Head, Body, Tops, Leg, Shoes, Hand, Face or Knapsack, not " +
                  part.AsString());
    armour->ArmorDegree = in.Int("ArmorDegree");
    armour->StackSpace = in.Int("StackSpace");
    armour->ColdProof = in.Int("ColdProof");
    return armour;
}

void ReadWeapon(EntryReader& in, WeaponDB& weapon) {
    ReadItem(in, weapon);
    weapon.ItemType = ItemType::Weaponn;
    weapon.WeaponID = in.Float("WeaponID");
}

std::unique_ptr<ItemDB> ReadHandWeapon(EntryReader& in) {
    auto weapon = std::make_unique<WeaponDB>();
    ReadWeapon(in, *weapon);
    JsonNode type = in.Required("weaponType");
    // Gun is a valid name in the list, yet it is turned away below; Bow passes and, like a melee
    // weapon, gets the MeleeWeapon part.
    weapon->weaponType = static_cast<WeaponType>(type.AsChoice(kWeaponTypes));
    // Equipping and reloading a gun read its magazine, which only a GunDB has.
    if (weapon->weaponType == WeaponType::Gun) type.Fail("a gun is a GunDB entry, with its clip capacity");
    weapon->equipmentPart = EquipmentPart::MeleeWeapon;
    return weapon;
}

std::unique_ptr<ItemDB> ReadGun(EntryReader& in) {
    auto gun = std::make_unique<GunDB>();
    ReadWeapon(in, *gun);
    // Not read from the entry, so a GunDB entry must leave weaponType out, although a WeaponDB
    // entry has to give it.
    gun->weaponType = WeaponType::Gun;
    gun->equipmentPart = EquipmentPart::GunWeapon;
    gun->gunType = in.RequiredChoice<GunType>("gunType", kGunTypes);
    gun->clipCapacity = in.RequiredInt("clipCapacity", 1);
    gun->CanSingleShot = in.Flag("CanSingleShot");
    gun->CanAutoShot = in.Flag("CanAutoShot");
    gun->CanBurstShot = in.Flag("CanBurstShot");
    gun->ShootSpeed = in.RequiredPositive("ShootSpeed");
    gun->Damage = in.RequiredFloat("Damage", 0);
    gun->IsRangeDamage = in.Flag("IsRangeDamage");
    // With splash on, a radius above 0 and a percentage must be given. With it off they are
    // optional but still read, so that an entry holding them is not rejected for unknown fields.
    if (gun->IsRangeDamage) {
        gun->RangeDamageRadius = in.RequiredPositive("RangeDamageRadius");
        gun->RangeDamagePercent = in.RequiredFloat("RangeDamagePercent", 0);
    } else {
        gun->RangeDamageRadius = in.Float("RangeDamageRadius");
        gun->RangeDamagePercent = in.Float("RangeDamagePercent");
    }
    gun->GunRange = in.RequiredPositive("GunRange");
    gun->AmmoType = in.RequiredChoice<AmmoType>("AmmoType", kAmmoTypes);
    gun->FireSound = in.RequiredText("FireSound");
    gun->BulletPoolName = in.RequiredText("BulletPoolName");
    return gun;
}

// The caller supplies the kind; the attachment readers add their own fields after this returns.
void ReadAttachment(EntryReader& in, WeaponComponentsDB& part, WeaponComponentsType type) {
    ReadItem(in, part);
    part.ItemType = ItemType::WeaponComponent;
    part.WeaponComponentsType = type;
    part.weaponType = in.Choice<WeaponType>("weaponType", kWeaponTypes);
}

std::unique_ptr<ItemDB> ReadMagazine(EntryReader& in) {
    auto magazine = std::make_unique<MagazineDB>();
    ReadAttachment(in, *magazine, WeaponComponentsType::Magazine);
    magazine->gunType = in.Choice<GunType>("gunType", kGunTypes);
    magazine->Capacity = in.Int("Capacity");
    magazine->BulletLoadingSpeed = in.Int("BulletLoadingSpeed");
    magazine->ReloadSpeed = in.Int("ReloadSpeed");
    magazine->HumanMachineEfficacy = in.Float("HumanMachineEfficacy");
    return magazine;
}

std::unique_ptr<ItemDB> ReadSight(EntryReader& in) {
    auto sight = std::make_unique<SightDB>();
    ReadAttachment(in, *sight, WeaponComponentsType::SightingTelescope);
    sight->FiringAccuracy = in.Float("FiringAccuracy");
    sight->AimingSpeed = in.Float("AimingSpeed");
    sight->CriticalHitRate = in.Float("CriticalHitRate");
    sight->HumanMachineEfficacy = in.Float("HumanMachineEfficacy");
    return sight;
}

std::unique_ptr<ItemDB> ReadSuppressor(EntryReader& in) {
    auto suppressor = std::make_unique<SuppressedDB>();
    ReadAttachment(in, *suppressor, WeaponComponentsType::Suppressed);
    suppressor->RecoilReduce = in.Float("RecoilReduce");
    suppressor->ShootDamage = in.Float("ShootDamage");
    suppressor->BulletPenetration = in.Float("BulletPenetration");
    suppressor->HumanMachineEfficacy = in.Float("HumanMachineEfficacy");
    return suppressor;
}

std::unique_ptr<ItemDB> ReadButtstock(EntryReader& in) {
    auto buttstock = std::make_unique<ButtstockDB>();
    ReadAttachment(in, *buttstock, WeaponComponentsType::Buttstock);
    buttstock->RecoilReduce = in.Float("RecoilReduce");
    buttstock->HumanMachineEfficacy = in.Float("HumanMachineEfficacy");
    return buttstock;
}

std::unique_ptr<ItemDB> ReadResource(EntryReader& in) {
    auto resource = std::make_unique<ResourceDB>();
    ReadItem(in, *resource);
    resource->ItemType = ItemType::Material;
    return resource;
}

// Pairs the text of an entry's "type" with the function that builds that record; supporting a new
// class takes a read function and a row in kRecordClasses.
struct RecordClass {
    std::string_view name;
    std::unique_ptr<ItemDB> (*read)(EntryReader&);
};

const std::vector<RecordClass> kRecordClasses = {
    {"AmmoDB", ReadAmmo},           {"DrugDB", ReadDrug},         {"FoodDB", ReadFood},
    {"ArmorDB", ReadArmour},        {"WeaponDB", ReadHandWeapon}, {"GunDB", ReadGun},
    {"MagazineDB", ReadMagazine},   {"SightDB", ReadSight},       {"SuppressedDB", ReadSuppressor},
    {"ButtstockDB", ReadButtstock}, {"ResourceDB", ReadResource},
};

// Keeps the table's order, which LoadFile relies on when it uses a name's index to pick a row:
// "GunDB" is at index 5 and so leads to ReadGun.
std::vector<std::string_view> RecordClassNames() {
    std::vector<std::string_view> names;
    for (const RecordClass& c : kRecordClasses)
        names.push_back(c.name);
    return names;
}

} // namespace

ItemCatalogue ItemCatalogue::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw engine::ContentError(folder.string(), "$", "the item folder does not exist");
    std::vector<std::filesystem::path> files;
    // Looks at this folder but not at subfolders, and the extension must match exactly, in lower
    // case. If opening the folder fails the loop has no turns, so ec is tested before
    // files.empty() to report the real cause.
    for (const auto& file : std::filesystem::directory_iterator(folder, ec))
        if (file.is_regular_file() && file.path().extension() == ".json") files.push_back(file.path());
    if (ec) throw engine::ContentError(folder.string(), "$", "cannot list the item folder: " + ec.message());
    if (files.empty()) throw engine::ContentError(folder.string(), "$", "the item folder has no .json files");
    // Directory iteration has no fixed order. Sorting makes the load order, and with it which of
    // two duplicates is named as the first, the same on each run.
    std::sort(files.begin(), files.end());

    ItemCatalogue catalogue;
    for (const auto& file : files)
        catalogue.LoadFile(engine::LoadJsonFile(file));
    return catalogue;
}

const ItemCatalogue& ItemCatalogue::Shared() {
    // Initialised once, by the first caller, while other threads wait. If loading throws, nothing
    // is kept and the next call tries again.
    static const ItemCatalogue shared = LoadFolder(engine::Content::Root() / "items");
    return shared;
}

// Entries are stored one by one: if one fails, those before it remain in the catalogue and the
// failing one adds nothing.
void ItemCatalogue::LoadFile(const JsonNode& file) {
    static const std::vector<std::string_view> classNames = RecordClassNames();
    for (const JsonNode& node : file["items"].Elements()) {
        JsonNode idNode = node["id"];
        std::string id = idNode.AsString();
        if (id.empty()) idNode.Fail("expected a non-empty item id");
        if (auto it = byId_.find(id); it != byId_.end())
            idNode.Fail("duplicate item id \"" + id + "\" (first in " + entries_[it->second].file + ")");

        std::unique_ptr<ItemDB> record;
        try {
            EntryReader in(node);
            // The value is already held in id; asking for it here marks the field as known, or
            // RejectUnknownFields would report it.
            in.Required("id");
            const RecordClass& recordClass =
                kRecordClasses[static_cast<size_t>(in.Required("type").AsChoice(classNames))];
            record = recordClass.read(in);
            in.RejectUnknownFields();
            if (auto it = byItemID_.find(record->ItemID); it != byItemID_.end())
                node["ItemID"].Fail("ItemID " + std::to_string(record->ItemID) + " is already used by \"" +
                                    entries_[it->second].id + "\"");
        } catch (const engine::ContentError& e) {
            throw engine::ContentError(e.file(), e.path(), "item \"" + id + "\": " + e.problem());
        }

        // Both maps must be filled before the push: entries_.size() is then the position the new
        // entry is about to take. The raw pointer likewise has to be taken before record is moved
        // from. It stays valid when entries_ grows, because the record itself lives on the heap.
        byId_.emplace(id, entries_.size());
        byItemID_.emplace(record->ItemID, entries_.size());
        all_.push_back(record.get());
        entries_.push_back(Entry{std::move(record), std::move(id), file.file()});
    }
}

const ItemDB* ItemCatalogue::Find(std::string_view id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : entries_[it->second].record.get();
}

const ItemDB* ItemCatalogue::FindByItemID(int itemID) const {
    auto it = byItemID_.find(itemID);
    return it == byItemID_.end() ? nullptr : entries_[it->second].record.get();
}

const ItemDB& ItemCatalogue::Require(const JsonNode& idNode) const {
    std::string id = idNode.AsString();
    const ItemDB* record = Find(id);
    if (!record) idNode.Fail("unknown item \"" + id + "\"");
    return *record;
}

// Compares addresses one entry at a time, so the cost grows with the catalogue. The view refers to
// the string inside entries_, so it must not be held across a later LoadFile.
std::string_view ItemCatalogue::IdOf(const ItemDB* record) const {
    for (const Entry& entry : entries_)
        if (entry.record.get() == record) return entry.id;
    return {};
}

} // namespace Quarn::Item
