#pragma once
// Every item record of the game, loaded from the JSON files of content/items. Each entry becomes one
// record object that lives as long as the catalogue; the game's shared catalogue lives until exit, so
// entities and scene objects may keep plain pointers to its records.
//
// A file is {"items": [entry, ...]}. An entry names its record class in "type" (AmmoDB, DrugDB, FoodDB,
// ArmorDB, WeaponDB, GunDB, MagazineDB, SightDB, SuppressedDB, ButtstockDB, ResourceDB), its catalogue
// key in "id" (unique) and otherwise uses the record's field names; a field left out is 0, false or
// empty. The kind fields follow from the class: ItemType, consumablesType, WeaponComponentsType, a gun's
// weaponType Gun and part GunWeapon, a WeaponDB's part MeleeWeapon.
#include "engine/assets/Json.h"
#include "game/Item/ItemDB.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Item {

class ItemCatalogue {
public:
    ItemCatalogue() = default;
    ItemCatalogue(ItemCatalogue&&) = default;
    ItemCatalogue& operator=(ItemCatalogue&&) = default;

    // Loads every *.json file of the folder, in file-name order. A bad file or entry throws
    // engine::ContentError naming the file, the entry and what is wrong.
    static ItemCatalogue LoadFolder(const std::filesystem::path& folder);
    // The game's catalogue: the items folder of the content root, loaded on first use.
    static const ItemCatalogue& Shared();

    // Adds the entries of one parsed file.
    void LoadFile(const engine::JsonNode& file);

    // The record with this key, or null.
    const ItemDB* Find(std::string_view id) const;
    template <class T> const T* Find(std::string_view id) const {
        const ItemDB* record = Find(id);
        return record ? record->As<T>() : nullptr;
    }
    const ItemDB* FindByItemID(int itemID) const;
    // For content that refers to items: the record whose key is the string `idNode` holds, or a
    // ContentError there naming the unknown key.
    const ItemDB& Require(const engine::JsonNode& idNode) const;
    // The key of a record of this catalogue; empty for any other.
    std::string_view IdOf(const ItemDB* record) const;

    // All records, in load order.
    const std::vector<const ItemDB*>& All() const { return all_; }
    size_t Count() const { return all_.size(); }

private:
    struct Entry {
        std::unique_ptr<ItemDB> record;
        std::string id;
        std::string file;
    };

    std::vector<Entry> entries_;
    std::vector<const ItemDB*> all_;
    std::map<std::string, size_t, std::less<>> byId_;
    std::map<int, size_t> byItemID_;
};

} // namespace Quarn::Item
