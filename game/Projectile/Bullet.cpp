/*
 * Carries a pooled bullet from launch to switch-off. Shoot stores the damage and layers, throws
 * the body forward and starts the life timer; from then on FixedUpdate casts a ray ahead each step
 * while CanCheck is set. A hit stops the timer, looks up an impact in the surface table, switches
 * the bullet off and, for a Destructible, passes the damage on. The cast leaves its result in
 * raycastHit, which SpawnImpact reads, so SpawnImpact belongs after a successful cast.
 */
#include "game/Projectile/Bullet.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPool.h"
#include "game/Ai/Destructible.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Manager/TagLayerManager.h"

namespace Quarn::Projectile {
namespace {

using Manager::TagLayerManager;

// Links a surface tag to the pool of its effect and the bullet's sound for it. Tag and sound are
// member pointers, so the table can stay constant while the strings are read from the live
// objects.
struct Impact {
    std::string TagLayerManager::*tag;
    const char* pool;
    std::string Bullet::*sound;
};

// Tested in this order; the first tag that matches wins.
const Impact kImpacts[] = {
    {&TagLayerManager::ConcreteTag, "ConcreteImpact", &Bullet::ConcreteImpactSound},
    {&TagLayerManager::BrickTag, "BrickImpact", &Bullet::RockImpactSound},
    {&TagLayerManager::DirtTag, "DirtImpact", &Bullet::DirtImpactSound},
    {&TagLayerManager::MetalTag, "MetalImpact", &Bullet::MetalImpactSound},
    {&TagLayerManager::RockTag, "RockImpact", &Bullet::RockImpactSound},
    {&TagLayerManager::WoodTag, "WoodImpact", &Bullet::WoodImpactSound},
    {&TagLayerManager::BloodTag, "BloodImpact", &Bullet::BodyImpactSound},
};

// The surface of an object by its tag: the first entry of the table whose tag it carries.
const Impact* ImpactOf(const engine::GameObject& go) {
    const auto* game = Manager::GameManager::Instance;
    const TagLayerManager* tags = game ? game->tagLayerManager.Get() : nullptr;
    // Null here, as for a tag not in the table; the caller then picks its own fallback.
    if (!tags) return nullptr;
    for (const Impact& impact : kImpacts) {
        const std::string& tag = tags->*impact.tag;
        // An entry the scene left empty names no surface.
        if (!tag.empty() && go.CompareTag(tag)) return &impact;
    }
    return nullptr;
}

} // namespace

engine::Rigidbody* Bullet::Body() {
    if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
    return _rigidbody.Get();
}

void Bullet::Start() {
    if (engine::Rigidbody* body = Body()) body->isKinematic = false;
}

void Bullet::Shoot(float Damage, engine::LayerMask layerMask) {
    _Damage = Damage;
    _layerMask = layerMask;
    CanCheck = true;
    if (engine::Rigidbody* body = Body()) {
        // SwitchOff left the body kinematic, and a reused body may still hold speed. Both are
        // reset first, since the launch adds to the velocity instead of replacing it.
        body->isKinematic = false;
        body->velocity = engine::Vector3::Zero();
        // VelocityChange ignores mass: a BulletSpeed of 50 means 50 units per second whatever the
        // body weighs.
        body->AddForce(transform().forward() * BulletSpeed, engine::ForceMode::VelocityChange);
    }
    // A bullet handed out again while still flying starts a fresh life.
    StopCoroutine(life_);
    life_ = StartCoroutine(AutoDeath(), "AutoDeath");
}

engine::Routine Bullet::AutoDeath() {
    co_await engine::Wait::Seconds(3);
    SwitchOff();
}

void Bullet::FixedUpdate() {
    if (CanCheck) CheckHitTarget();
}

void Bullet::SwitchOff() {
    CanCheck = false;
    if (engine::Rigidbody* body = Body()) body->isKinematic = true;
    gameObject().SetActive(false);
}

void Bullet::CheckHitTarget() {
    const engine::Vector3 origin = RayPoint ? RayPoint->position() : transform().position();
    auto& world = scene().Service<engine::PhysicsWorld>();
    if (!world.Raycast(origin, transform().forward(), raycastHit, _CheckDistance, _layerMask,
                       engine::QueryTriggers::Ignore))
        return;
    engine::Collider* hit = raycastHit.collider.Get();
    if (!hit) return;

    StopCoroutine(life_);
    const Impact* impact = ImpactOf(hit->gameObject());
    if (auto* target = hit->GetComponent<Ai::Destructible>()) {
        // A prop shows what it is made of (a metal barrel sparks); one of no known surface bleeds.
        SpawnImpact(impact ? impact->pool : "BloodImpact");
        PlayImpactSound(impact ? this->*impact->sound : BodyImpactSound);
        // Switched off before the damage goes out, so whatever BeAttack sets off finds the bullet
        // already inactive.
        SwitchOff();
        target->BeAttack(_Damage);
        return;
    }
    // A plain surface with no table entry gets neither effect nor sound, but still stops the
    // bullet.
    if (impact) {
        SpawnImpact(impact->pool);
        PlayImpactSound(this->*impact->sound);
    }
    SwitchOff();
}

void Bullet::SpawnImpact(std::string_view poolName) {
    auto* pools = Manager::PoolManager::Instace;
    engine::ObjectPool* pool = pools ? pools->GetPoolgByName(poolName) : nullptr;
    if (!pool) return;
    // Turned so that the effect's forward axis points along the surface normal, away from what was
    // hit.
    pool->Spawn(raycastHit.point, engine::Quaternion::LookRotation(raycastHit.normal), &pool->transform());
}

void Bullet::PlayImpactSound(const std::string& group) {
    scene().Service<engine::AudioManager>().Play(group, Volume);
}

} // namespace Quarn::Projectile
