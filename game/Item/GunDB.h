#pragma once
#include "game/Item/AmmoType.h"
#include "game/Item/GunType.h"
#include "game/Item/WeaponDB.h"

#include <string>

namespace Quarn::Item {

struct GunDB : WeaponDB {
    GunType gunType = GunType::AssaultRifle;
    // Rounds in a full magazine.
    int clipCapacity = 0;
    bool CanSingleShot = false;
    bool CanAutoShot = false;
    bool CanBurstShot = false;
    // What the automatic shooter fires: the least seconds between two shots, the damage of one hit,
    // the optional splash around the hit, the search and give-up radius, the sound and the pool of
    // projectiles.
    float ShootSpeed = 0;
    float Damage = 0;
    bool IsRangeDamage = false;
    float RangeDamageRadius = 0;
    float RangeDamagePercent = 0;
    float GunRange = 0;
    // The calibre of the catalogue entry; loading matches the hand-held gun's own calibre instead.
    Item::AmmoType AmmoType = Item::AmmoType::_762mm;
    std::string FireSound;
    std::string BulletPoolName;
};

} // namespace Quarn::Item
