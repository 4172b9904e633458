#pragma once
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/math/Vector.h"

#include <string>
#include <vector>

namespace engine {
class Collider;
class ParticleSystem;
}

namespace Quarn::Building {

class Building;
class TowerBuildingDB;

// A pooled projectile that homes in on its target along an arc and deals its damage on arrival. Fired
// by towers, whose level decides the damage, and by the automatic shooter, whose carried gun does.
class Projectiles : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    // The firing tower's data, or null.
    const TowerBuildingDB* BuildingDB = nullptr;
    float speed = 10;
    float angleStandard = 45; // degrees above the line to the target at launch
    bool IsRangeDamage = false;
    engine::LayerMask RangeDamageLayer;
    engine::Ref<engine::ParticleSystem> FlyVfx;
    bool OpenCollisionVfx = false;
    std::string CollisionVFXName;
    float VfxScale = 1;
    bool CollisionProjectilesFade = true;
    engine::Vector3 Offest;
    std::string FlySound;
    std::string CollisionSound;

    // The steepest launch, whatever angleStandard says.
    static constexpr float MaxPitch = 42;
    // Closer than this to the aim point counts as a hit.
    static constexpr float HitDistance = 0.5f;

    void StartFly(engine::GameObject* Target, engine::GameObject* attacker);
    bool flying() const { return flying_; }
    engine::GameObject* attacker() const { return Attacker.Get(); }

private:
    engine::Routine Fly();
    void Impact();
    void DamageByShooter();
    void DamageByBuilding();

    float distanceToTarget = 0;
    bool move = true;
    engine::Ref<engine::GameObject> Attacker;
    engine::Ref<Building> building;
    // Where the target was last seen, so a target that goes away in flight is still flown to.
    engine::Vector3 aimPoint_;
    bool flying_ = false;
    std::vector<engine::Collider*> around_;
};

} // namespace Quarn::Building
