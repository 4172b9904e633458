#pragma once
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"

#include <string>
#include <string_view>

namespace engine {
class Rigidbody;
}

namespace Quarn::Projectile {

// The manual gun's pooled bullet. It flies as a body and, on every fixed step while live, casts a short
// ray ahead: a Destructible it hits takes the damage; anything else shows the impact of its surface tag.
// Either way, or after three seconds of flying, the bullet switches itself off.
class Bullet : public engine::Component {
public:
    float _Damage = 0;
    engine::Ref<engine::Rigidbody> _rigidbody; // the body on this object when unset
    engine::LayerMask _layerMask;
    engine::Ref<engine::Transform> RayPoint; // this object's own position when unset
    float BulletSpeed = 50;
    // At least BulletSpeed × the fixed step, so that a step never jumps over a thin wall.
    float _CheckDistance = 1;
    engine::RaycastHit raycastHit;
    bool CanCheck = false;
    float Volume = 1;
    std::string ConcreteImpactSound, WoodImpactSound, DirtImpactSound, MetalImpactSound, RockImpactSound,
        BodyImpactSound;

    // Launches a bullet that the gun has already placed and turned.
    void Shoot(float Damage, engine::LayerMask layerMask);
    void CheckHitTarget();

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    engine::Routine AutoDeath();
    engine::Rigidbody* Body();
    void SwitchOff();
    void SpawnImpact(std::string_view poolName);
    void PlayImpactSound(const std::string& group);

    engine::RoutineHandle life_;
};

} // namespace Quarn::Projectile
