/*
 * Checks the item catalogue in two ways: by loading the project's own item data and asserting what
 * it must contain, and by feeding in small or broken inputs and asserting how they are reported.
 * Tests of the shipped data share one catalogue and filter its records by class. Tests of loading
 * use in-memory JSON or folders, and compare the file, path and message carried by the
 * ContentError that a failed load throws.
 */
#include "game/Item/ItemCatalogue.h"
#include "game/Item/AmmoDB.h"
#include "game/Item/ArmorDB.h"
#include "game/Item/DrugDB.h"
#include "game/Item/FoodDB.h"
#include "game/Item/GunDB.h"
#include "game/Item/ResourceDB.h"
#include "game/Item/WeaponComponentsDB.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace Quarn::Item;
namespace fs = std::filesystem;

// From the source tree, not __FILE__: a compiler cache may make that path relative.
const fs::path kFixtures = fs::path(HOLDOUT_CONTENT_DIR).parent_path() / "tests" / "items" / "fixtures";

// A load error surfaces in the first test that calls this. The static then stays uninitialised, so
// the next caller in the same process tries the load again.
const ItemCatalogue& Shipped() {
    static const ItemCatalogue catalogue = ItemCatalogue::LoadFolder(fs::path(HOLDOUT_CONTENT_DIR) / "items");
    return catalogue;
}

// As<T>() gives null for a record that is not a T, which is what filters the list. The result
// holds the pointers that All() hands out, in the same order, not copies of the records.
template <class T> std::vector<const T*> AllOf(const ItemCatalogue& catalogue) {
    std::vector<const T*> out;
    for (const ItemDB* record : catalogue.All())
        if (const T* t = record->As<T>()) out.push_back(t);
    return out;
}

TEST(ShippedCatalogue, HasAGunOfEveryFamilyWithAmmunitionForEach) {
    std::set<GunType> families;
    for (const GunDB* gun : AllOf<GunDB>(Shipped())) {
        SCOPED_TRACE(gun->ItemName);
        families.insert(gun->gunType);
        EXPECT_EQ(gun->ItemType, ItemType::Weaponn);
        EXPECT_EQ(gun->weaponType, WeaponType::Gun);
        EXPECT_EQ(gun->equipmentPart, EquipmentPart::GunWeapon);
        EXPECT_TRUE(gun->CanEquip);
        EXPECT_GE(gun->clipCapacity, 1);
        EXPECT_GT(gun->ShootSpeed, 0);
        EXPECT_GT(gun->GunRange, 0);
        EXPECT_FALSE(gun->BulletPoolName.empty());
        // One ammunition record has to meet the three conditions together: the gun's calibre,
        // permission to stack and a positive stack size. Two records that meet them separately do
        // not count.
        bool ammunition = false;
        for (const AmmoDB* ammo : AllOf<AmmoDB>(Shipped()))
            ammunition =
                ammunition || (ammo->ammoType == gun->AmmoType && ammo->CanStack && ammo->MaxStack > 0);
        EXPECT_TRUE(ammunition) << "no stackable ammunition for " << gun->ItemName;
    }
    // The first count leaves room for several guns in one family, while the second demands exactly
    // six distinct families: seven guns spread over five families would fail.
    EXPECT_GE(AllOf<GunDB>(Shipped()).size(), 6u);
    EXPECT_EQ(families.size(), 6u);
}

TEST(ShippedCatalogue, HasMeleeWeaponsAndArmourForEveryPart) {
    int melee = 0;
    std::set<EquipmentPart> parts;
    for (const WeaponDB* weapon : AllOf<WeaponDB>(Shipped()))
        if (weapon->weaponType == WeaponType::MeleeWeapon) {
            ++melee;
            EXPECT_EQ(weapon->equipmentPart, EquipmentPart::MeleeWeapon);
        }
    for (const ArmorDB* armour : AllOf<ArmorDB>(Shipped())) {
        EXPECT_EQ(armour->ItemType, ItemType::Armor);
        parts.insert(armour->equipmentPart);
    }
    EXPECT_GE(melee, 2);
    // The set collapses repeats, so two pieces for the head count as one part and the data must
    // cover eight different ones.
    EXPECT_EQ(parts.size(), 8u);
    EXPECT_TRUE(parts.count(EquipmentPart::Head) && parts.count(EquipmentPart::Knapsack));
}

TEST(ShippedCatalogue, HasMedicineFoodMaterialsAndAttachments) {
    auto drugs = AllOf<DrugDB>(Shipped());
    auto foods = AllOf<FoodDB>(Shipped());
    EXPECT_GE(drugs.size(), 2u);
    EXPECT_GE(foods.size(), 2u);
    for (const DrugDB* drug : drugs) {
        EXPECT_EQ(drug->ItemType, ItemType::Consumables);
        EXPECT_EQ(drug->consumablesType, ConsumablesDB::ConsumablesType::Drug);
        EXPECT_GT(drug->ReplyHealth, 0);
    }
    for (const FoodDB* food : foods)
        EXPECT_EQ(food->consumablesType, ConsumablesDB::ConsumablesType::food);

    std::set<std::string> materials;
    for (const ResourceDB* material : AllOf<ResourceDB>(Shipped())) {
        EXPECT_EQ(material->ItemType, ItemType::Material);
        materials.insert(material->ItemName);
    }
    EXPECT_TRUE(materials.count("金币"));
    EXPECT_TRUE(materials.count("木材"));

    std::set<WeaponComponentsType> attachments;
    for (const WeaponComponentsDB* part : AllOf<WeaponComponentsDB>(Shipped())) {
        EXPECT_EQ(part->ItemType, ItemType::WeaponComponent);
        attachments.insert(part->WeaponComponentsType);
    }
    EXPECT_GE(attachments.size(), 3u);
}

TEST(ShippedCatalogue, EveryEntryIsOneSharedRecordWithAName) {
    std::set<int> itemIDs;
    for (const ItemDB* record : Shipped().All()) {
        std::string_view id = Shipped().IdOf(record);
        ASSERT_FALSE(id.empty());
        // Both lookups must lead back to the same address. A second copy of a record would break
        // code that compares kinds by pointer, as backpack stacking does.
        EXPECT_EQ(Shipped().Find(id), record);
        EXPECT_EQ(Shipped().FindByItemID(record->ItemID), record);
        EXPECT_FALSE(record->ItemName.empty()) << id;
        EXPECT_FALSE(record->ItemDescribe.empty()) << id;
        EXPECT_TRUE(itemIDs.insert(record->ItemID).second) << id;
    }
    const GunDB* pistol = Shipped().Find<GunDB>("p92");
    ASSERT_NE(pistol, nullptr);
    // The id exists under another class, and the typed lookup answers null instead of a wrongly
    // typed pointer.
    EXPECT_EQ(Shipped().Find<AmmoDB>("p92"), nullptr);
    EXPECT_EQ(Shipped().Find("no_such_item"), nullptr);
}

TEST(ShippedCatalogue, TheSharedCatalogueIsLoadedOnceFromTheContentRoot) {
    // Shared() takes no path, so the root has to be set before the call that first loads the
    // catalogue.
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    const ItemCatalogue& shared = ItemCatalogue::Shared();
    EXPECT_EQ(&ItemCatalogue::Shared(), &shared);
    EXPECT_EQ(shared.Count(), Shipped().Count());
    ASSERT_NE(shared.Find<GunDB>("p92"), nullptr);
    EXPECT_EQ(shared.Find("p92"), ItemCatalogue::Shared().Find("p92"));
}

// Loads one in-memory file and returns the error it raises.
engine::ContentError LoadError(const char* text) {
    nlohmann::json doc = nlohmann::json::parse(text);
    ItemCatalogue catalogue;
    try {
        catalogue.LoadFile(engine::JsonNode(doc, "items/test.json"));
    } catch (const engine::ContentError& e) {
        return e;
    }
    // ADD_FAILURE records the failure and carries on. FAIL would return without a value, which
    // does not compile in a function that has to return one.
    ADD_FAILURE() << "loaded without error: " << text;
    return engine::ContentError("", "", "");
}

// path must match exactly, whereas problem is a fragment searched for in the message, so the
// wording around it may change without breaking a case.
struct BadEntry {
    const char* what;
    const char* json;
    const char* path;
    const char* problem; // a part of the message
};

// These shared gun fields leave out clipCapacity so that a case can omit it or set it to 0. The
// text ends without a comma, so it goes last in its object, after a field that is followed by one.
#define GUN_FIELDS                                                                                           \
    R"("gunType": "Pistol", "AmmoType": "_9mm", "ShootSpeed": 0.5, "Damage": 20, "GunRange": 10, )"          \
    R"("FireSound": "PistolFire", "BulletPoolName": "GunProjectile")"

// The entries aim at one defect apiece, since a load throws a single error. An absent field is
// reported on the object that lacks it and a bad value on the field itself: a missing clipCapacity
// gives $.items[0], while a clipCapacity of 0 gives $.items[0].clipCapacity. For duplicates the
// later entry is blamed, at index 1, and the message points to the earlier one.
const BadEntry kBadEntries[] = {
    {"unknown type", R"({"items": [{"id": "laser", "type": "LaserDB", "ItemID": 1, "ItemName": "激光"}]})",
     "$.items[0].type", "item \"laser\": expected one of AmmoDB"},
    {"gun without a clip capacity",
     R"({"items": [{"id": "p92", "type": "GunDB", "ItemID": 1, "ItemName": "手枪", )" GUN_FIELDS "}]}",
     "$.items[0]", "item \"p92\": missing field \"clipCapacity\""},
    {"gun with an empty clip",
     R"({"items": [{"id": "p92", "type": "GunDB", "ItemID": 1, "ItemName": "手枪", "clipCapacity": 0, )" GUN_FIELDS
     "}]}",
     "$.items[0].clipCapacity", "at least 1"},
    {"duplicate id",
     R"({"items": [{"id": "wood", "type": "ResourceDB", "ItemID": 1, "ItemName": "木材"},
                   {"id": "wood", "type": "ResourceDB", "ItemID": 2, "ItemName": "木头"}]})",
     "$.items[1].id", "duplicate item id \"wood\" (first in items/test.json)"},
    {"duplicate ItemID",
     R"({"items": [{"id": "wood", "type": "ResourceDB", "ItemID": 7, "ItemName": "木材"},
                   {"id": "stone", "type": "ResourceDB", "ItemID": 7, "ItemName": "石头"}]})",
     "$.items[1].ItemID", "item \"stone\": ItemID 7 is already used by \"wood\""},
    {"misspelt field",
     R"({"items": [{"id": "wood", "type": "ResourceDB", "ItemID": 1, "ItemName": "木材", "CanStak": true}]})",
     "$.items[0].CanStak", "unknown field \"CanStak\""},
    {"stackable kind without a stack size",
     R"({"items": [{"id": "wood", "type": "ResourceDB", "ItemID": 1, "ItemName": "木材", "CanStack": true}]})",
     "$.items[0]", "missing field \"MaxStack\""},
    {"armour on a weapon place",
     R"({"items": [{"id": "hat", "type": "ArmorDB", "ItemID": 1, "ItemName": "帽子", "equipmentPart": "GunWeapon"}]})",
     "$.items[0].equipmentPart", "not GunWeapon"},
    {"gun written as a plain weapon",
     R"({"items": [{"id": "gun", "type": "WeaponDB", "ItemID": 1, "ItemName": "枪", "weaponType": "Gun"}]})",
     "$.items[0].weaponType", "a gun is a GunDB entry"},
    {"ammunition without a calibre",
     R"({"items": [{"id": "rounds", "type": "AmmoDB", "ItemID": 1, "ItemName": "子弹"}]})", "$.items[0]",
     "missing field \"ammoType\""},
    {"splash without a radius",
     R"({"items": [{"id": "p92", "type": "GunDB", "ItemID": 1, "ItemName": "手枪", "clipCapacity": 2,
                    "IsRangeDamage": true, "RangeDamagePercent": 0.5, )" GUN_FIELDS "}]}",
     "$.items[0]", "missing field \"RangeDamageRadius\""},
    {"nameless item", R"({"items": [{"id": "x", "type": "ResourceDB", "ItemID": 1, "ItemName": ""}]})",
     "$.items[0].ItemName", "non-empty"},
    {"entry that is not an object", R"({"items": [3]})", "$.items[0]", "expected an object"},
    {"file without an item list", R"({"guns": []})", "$", "missing field \"items\""},
};

TEST(CatalogueLoading, BadEntriesNameTheFileTheEntryAndTheProblem) {
    for (const BadEntry& bad : kBadEntries) {
        SCOPED_TRACE(bad.what);
        engine::ContentError e = LoadError(bad.json);
        EXPECT_EQ(e.file(), "items/test.json");
        EXPECT_EQ(e.path(), bad.path);
        EXPECT_NE(e.problem().find(bad.problem), std::string::npos) << e.what();
    }
}

TEST(CatalogueLoading, FieldsLeftOutAreZeroAndKindsFollowTheClass) {
    nlohmann::json doc = nlohmann::json::parse(
        R"({"items": [{"id": "bandage", "type": "DrugDB", "ItemID": 4, "ItemName": "绷带", "ReplyHealth": 20}]})");
    ItemCatalogue catalogue;
    catalogue.LoadFile(engine::JsonNode(doc, "items/test.json"));
    const DrugDB* drug = catalogue.Find<DrugDB>("bandage");
    ASSERT_NE(drug, nullptr);
    // The JSON names just the class DrugDB; both kind fields must be filled in from it.
    EXPECT_EQ(drug->ItemType, ItemType::Consumables);
    EXPECT_EQ(drug->consumablesType, ConsumablesDB::ConsumablesType::Drug);
    EXPECT_EQ(drug->ReplyHealth, 20);
    EXPECT_FALSE(drug->CanStack || drug->CanUse || drug->CanDrop);
    // MaxStack may be left out because CanStack is absent too; with CanStack true, the same
    // omission is an error in the table above.
    EXPECT_EQ(drug->MaxStack, 0);
    EXPECT_EQ(drug->itemLevel, ItemLevel::normal);
    EXPECT_TRUE(drug->ItemIcon.empty());
}

TEST(CatalogueLoading, DuplicateIdInALaterFileNamesBothFiles) {
    try {
        ItemCatalogue::LoadFolder(kFixtures / "duplicate_across_files");
        FAIL() << "loaded a catalogue with a duplicate id";
    } catch (const engine::ContentError& e) {
        // The later file is the one blamed, so a_guns.json has to be loaded before
        // b_more_guns.json. Comparing the filename alone leaves the folder part of the reported
        // path open.
        EXPECT_EQ(fs::path(e.file()).filename(), "b_more_guns.json");
        EXPECT_EQ(e.path(), "$.items[1].id");
        EXPECT_NE(e.problem().find("a_guns.json"), std::string::npos) << e.what();
    }
}

TEST(CatalogueLoading, AMissingOrEmptyFolderIsAnError) {
    EXPECT_THROW(ItemCatalogue::LoadFolder(kFixtures / "no_such_folder"), engine::ContentError);
    fs::path empty = fs::temp_directory_path() / "holdout_items_empty";
    // This succeeds even if an earlier run already created the folder. The folder must stay
    // without item files, or LoadFolder would have something to read.
    fs::create_directories(empty);
    EXPECT_THROW(ItemCatalogue::LoadFolder(empty), engine::ContentError);
}

TEST(CatalogueLoading, ReferencesToUnknownItemsFailWhereTheyAre) {
    nlohmann::json doc = nlohmann::json::parse(R"({"kit": ["p92", "laser_rifle"]})");
    // The error location grows with the steps taken from the root node: entering kit and then
    // index 1 yields $.kit[1], which points at the reference and not at the catalogue.
    engine::JsonNode kit = engine::JsonNode(doc, "level/test.json")["kit"];
    // Require returns a reference and throws on an unknown id, where Find returns null. The
    // addresses are compared to show that both reach the same record.
    EXPECT_EQ(&Shipped().Require(kit.At(0)), Shipped().Find("p92"));
    try {
        Shipped().Require(kit.At(1));
        FAIL() << "accepted an unknown item";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(e.path(), "$.kit[1]");
        EXPECT_NE(e.problem().find("unknown item \"laser_rifle\""), std::string::npos);
    }
}

} // namespace
