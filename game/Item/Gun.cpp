/*
 * Fires and reloads a gun. Fire spends a round from BulletStack, takes a bullet and a muzzle flash
 * from the shared pools and lights the muzzle for a moment; Reload refills BulletStack from
 * matching ammunition in the backpack. CanFire guards every shot by rounds and by the time since
 * the last one.
 */
#include "game/Item/Gun.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Light.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/AmmoDB.h"
#include "game/Item/GunDB.h"
#include "game/Manager/PoolManager.h"
#include "game/Projectile/Bullet.h"
#include "game/Ui/ShootHelper.h"

namespace Quarn::Item {

Inventory::QInventory* Gun::Backpack() const {
    // A reference that is set wins; otherwise the backpack is searched for up the parents, and the
    // result may be null.
    if (Inventory::QInventory* backpack = qInventory.Get()) return backpack;
    return gameObject().GetComponentInParent<Inventory::QInventory>(true);
}

bool Gun::CanFire() const {
    if (BulletStack <= 0) return false;
    // A LastFireTime of 0 means no shot yet, so the first one needn't wait. With a FireCd of 0.5,
    // a shot at 12.0 blocks the next until 12.5.
    return LastFireTime == 0 || engine::Time::GameTime() - LastFireTime >= FireCd;
}

bool Gun::Fire(engine::GameObject* AimtTarget, const Ui::ShootHelper* shootHelper,
               engine::LayerMask AttackLayer) {
    if (!CanFire()) return false;
    scene().Service<engine::AudioManager>().Play(FireSound, 1);
    --BulletStack;
    LastFireTime = static_cast<float>(engine::Time::GameTime());

    // Without a target the gun aims at a point straight ahead of itself.
    const engine::Vector3 aimAt =
        AimtTarget ? AimtTarget->transform().position() : transform().position() + transform().forward();
    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    engine::ObjectPool* bulletPool = pools ? pools->BulletPool.Get() : nullptr;
    const engine::Vector3 from = BulletMuzzle ? BulletMuzzle->position() : transform().position();
    if (engine::GameObject* bullet =
            bulletPool ? bulletPool->Spawn(from, engine::Quaternion::Identity(), &bulletPool->transform())
                       : nullptr) {
        bullet->transform().LookAt(aimAt);
        // The half angle bounds the spread: with 3, pitch and yaw each shift by a random amount
        // from -3 to 3, and without a helper the bullet flies straight at the aim point.
        const float h = shootHelper ? shootHelper->HalfAngle() : 0;
        engine::Vector3 euler = bullet->transform().eulerAngles();
        euler.x += engine::Random::Range(-h, h);
        euler.y += engine::Random::Range(-h, h);
        bullet->transform().SetEulerAngles(euler);
        bullet->SetActive(true);
        if (auto* projectile = bullet->GetComponent<Projectile::Bullet>())
            projectile->Shoot(kBulletDamage, AttackLayer);
    }
    if (engine::ObjectPool* muzzlePool = pools ? pools->MuzzlePool.Get() : nullptr) {
        const engine::Vector3 at = Muzzle ? Muzzle->position() : from;
        if (engine::GameObject* flash =
                muzzlePool->Spawn(at, engine::Quaternion::Identity(), &muzzlePool->transform()))
            flash->transform().LookAt(aimAt);
    }
    // An earlier flash may still be waiting to switch the light off, which would cut this one
    // short.
    StopCoroutine(flash_);
    flash_ = StartCoroutine(FireLightE(), "FireLightE");
    return true;
}

engine::Routine Gun::FireLightE() {
    engine::Light* light = FireLight.Get();
    if (!light) co_return;
    light->gameObject().SetActive(true);
    co_await engine::Wait::Seconds(0.1f);
    // Fetched again because the light may have gone during the wait.
    if (engine::Light* still = FireLight.Get()) still->gameObject().SetActive(false);
}

void Gun::OnDisable() {
    // Keeps the light from staying on when the gun is disabled in the middle of a flash.
    if (engine::Light* light = FireLight.Get()) light->gameObject().SetActive(false);
}

bool Gun::Reload() {
    const auto* record = weaponDB ? weaponDB->As<GunDB>() : nullptr;
    if (!record) return false;
    const int capacity = record->clipCapacity;
    // A count outside 0 to capacity is refused, which also keeps the amount requested below from
    // being negative or above one clip.
    if (BulletStack < 0 || BulletStack > capacity) return false;
    if (BulletStack < capacity) {
        // With a capacity of 30 and 12 loaded, 18 are requested; if the backpack has only 10, the
        // gun ends at 22 and the reload still succeeds. A full clip skips this and returns true.
        const int taken = FillBulletFromBackpack(capacity - BulletStack);
        if (taken == 0) return false;
        BulletStack += taken;
    }
    // Lowering a stack in place raises no event, so listeners are told here.
    if (Inventory::QInventory* backpack = Backpack()) backpack->UpdateEvent.Invoke();
    return true;
}

int Gun::FillBulletFromBackpack(int NeedBullet) {
    Inventory::QInventory* backpack = Backpack();
    if (!backpack) return 0;
    int remaining = NeedBullet;
    // Needing 18 with stacks of 10 and 20, the first is used up and removed, the second drops to
    // 12, and 18 is returned. Remove refills the slot with an empty entity, so the index stays
    // valid.
    for (size_t i = 0; i < backpack->itemEntities.size() && remaining > 0; ++i) {
        const ItemEntityPtr entry = backpack->itemEntities[i];
        const auto* ammo = entry && entry->itemDB ? entry->itemDB->As<AmmoDB>() : nullptr;
        if (!ammo || entry->itemDB->ItemType != ItemType::Ammo || ammo->ammoType != ammoType) continue;
        if (entry->ItemVolume < remaining) {
            remaining -= entry->ItemVolume;
            backpack->Remove(static_cast<int>(i));
        } else {
            entry->ItemVolume -= remaining;
            remaining = 0;
            // A stack that exactly covers the need ends at 0 and gives up its slot.
            if (entry->ItemVolume == 0) backpack->Remove(static_cast<int>(i));
        }
    }
    return NeedBullet - remaining;
}

int Gun::CountBackpackRounds() const {
    const Inventory::QInventory* backpack = Backpack();
    if (!backpack) return 0;
    int total = 0;
    for (const ItemEntityPtr& entry : backpack->itemEntities) {
        const auto* ammo = entry && entry->itemDB ? entry->itemDB->As<AmmoDB>() : nullptr;
        // The same test as in FillBulletFromBackpack, so the total is what a reload can draw on;
        // the two must stay alike.
        if (ammo && entry->itemDB->ItemType == ItemType::Ammo && ammo->ammoType == ammoType)
            total += entry->ItemVolume;
    }
    return total;
}

} // namespace Quarn::Item
