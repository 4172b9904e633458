/*
 * Flies a pooled projectile to its target and applies the damage when it gets there. StartFly
 * resets what the last flight left behind, notes who fired and starts the Fly routine, which
 * steers once a frame and calls Impact on arrival. Impact plays the effects and picks the damage
 * path: a firing Building leads to DamageByBuilding, anything else to DamageByShooter. Both filter
 * their targets through LiveAgent, so dead or inactive agents take nothing.
 */
#include "game/Projectile/Projectiles.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/Building.h"
#include "game/Building/TowerBuilding.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/GunDB.h"
#include "game/Manager/CombatTextManager.h"
#include "game/Manager/PoolManager.h"
#include "game/VFX/AutoCleanVFX.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarn::Building {
namespace {

// An agent handed back to its pool in flight is not hit where it respawns.
Ai::QAIBase* LiveAgent(engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return nullptr;
    Ai::QAIBase* agent = go->GetComponent<Ai::QAIBase>();
    return agent && agent->CurAiState != Ai::AiState::Dead ? agent : nullptr;
}

// Shortest form: 25 → "25", 12.5 → "12.5".
std::string FloatText(float v) {
    char buffer[32];
    // to_chars writes no terminator, so the string is built from the range it filled;
    // std::to_string steps in only if the buffer were too small.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc{} ? std::string(buffer, end) : std::to_string(v);
}

std::string Minus(float v) {
    std::string text = "-";
    text += FloatText(v);
    return text;
}

void ShowDamage(const engine::Transform& over, const std::string& text) {
    if (Manager::CombatTextManager* texts = Manager::CombatTextManager::Instance)
        texts->CreateCombatText(over, text);
}

} // namespace

void Projectiles::StartFly(engine::GameObject* Target, engine::GameObject* attacker) {
    // Undoes the hiding that Impact may have done at the end of this copy's last flight.
    if (auto* mesh = gameObject().GetComponentInChildren<engine::MeshRenderer>(true)) mesh->SetEnabled(true);
    target = Target;
    Attacker = attacker;
    building = attacker ? attacker->GetComponent<Building>() : nullptr;
    // Null when the building's data is not tower data; DamageByBuilding then deals nothing.
    BuildingDB = building ? dynamic_cast<const TowerBuildingDB*>(building->CurBuildingData) : nullptr;
    if (engine::ParticleSystem* trail = FlyVfx.Get()) trail->gameObject().SetActive(true);
    if (!FlySound.empty())
        scene().Service<engine::AudioManager>().PlayAt(FlySound, transform().position(), 1);
    // Without a target the aim point is the projectile's own position, so Fly measures a distance
    // of 0 and goes straight to Impact.
    aimPoint_ = Target ? Target->transform().position() + Offest : transform().position();
    distanceToTarget =
        Target ? engine::Vector3::Distance(transform().position(), Target->transform().position()) : 0;
    // A pooled copy recycled while still flying starts over toward its new target.
    StopCoroutine("Fly");
    // Set before the routine starts: should Fly reach Impact without waiting a frame, setting it
    // afterwards would leave a landed projectile marked as flying.
    flying_ = true;
    StartCoroutine(Fly(), "Fly");
}

engine::Routine Projectiles::Fly() {
    while (move) {
        if (engine::GameObject* t = target.Get(); t && t->activeInHierarchy())
            aimPoint_ = t->transform().position() + Offest;
        engine::Transform& self = transform();
        // LookAt sets the heading anew each frame, so the pitch below is measured from the line to
        // the aim point and does not pile up.
        self.LookAt(aimPoint_);
        const float d = engine::Vector3::Distance(self.position(), aimPoint_);
        // The share of the launch distance still to go, capped at 1 for a target that moves away.
        // A launch distance of 0 gives 0 instead of a division by zero.
        const float f = distanceToTarget > 0 ? std::min(d / distanceToTarget, 1.0f) : 0.0f;
        // Negative pitch lifts the nose: it leaves steep and flattens as it closes in.
        const float pitch = engine::Mathf::Clamp(-angleStandard * f, -MaxPitch, MaxPitch);
        // With angleStandard 45, f = 1 at launch asks for -45 and is clamped to -42; half way, f =
        // 0.5 gives -22.5.
        self.Rotate({pitch, 0, 0});
        const float r = engine::Vector3::Distance(self.position(), aimPoint_);
        if (r < HitDistance) break;
        // The step is capped at the distance left: at speed 10, a frame of 0.1 s moves it 1 unit,
        // but only 0.6 when 0.6 remain.
        self.SetPosition(self.position() + self.forward() * std::min(speed * engine::Time::DeltaTime(), r));
        co_await engine::Wait::Frame();
    }
    Impact();
}

void Projectiles::Impact() {
    flying_ = false;
    const engine::Vector3 at = transform().position();
    if (!CollisionSound.empty()) scene().Service<engine::AudioManager>().PlayAt(CollisionSound, at, 1);
    if (OpenCollisionVfx)
        if (const Manager::PoolManager* pools = Manager::PoolManager::Instace)
            if (engine::ObjectPool* pool = pools->GetPoolgByName(CollisionVFXName))
                if (engine::GameObject* fx =
                        pool->Spawn(at, engine::Quaternion::Identity(), &pool->transform()))
                    if (auto* vfx = fx->GetComponent<VFX::AutoCleanVFX>()) vfx->StartVFX(VfxScale, -1);
    // A Building that is not a TowerBuilding still takes the first path, and deals nothing there.
    if (building)
        DamageByBuilding();
    else
        DamageByShooter();
    if (CollisionProjectilesFade)
        if (auto* mesh = gameObject().GetComponentInChildren<engine::MeshRenderer>(true))
            mesh->SetEnabled(false);
    if (engine::ParticleSystem* trail = FlyVfx.Get()) trail->gameObject().SetActive(false);
}

// Damage is read from the gun carried at the moment of impact. A projectile that nobody with a gun
// fired deals nothing.
void Projectiles::DamageByShooter() {
    engine::GameObject* shooterObject = Attacker.Get();
    engine::GameObject* hit = target.Get();
    const auto* shooter =
        shooterObject ? shooterObject->GetComponent<Controller::TDCharacterShooter>() : nullptr;
    const Item::GunDB* gun = shooter ? shooter->CurGun : nullptr;
    if (!hit || !gun) return;

    const float damage = std::trunc(gun->Damage);
    if (Ai::QAIBase* agent = LiveAgent(hit)) {
        agent->BeAttack(shooterObject, damage);
        ShowDamage(hit->transform(), Minus(gun->Damage));
    }
    // Splash follows even when the target itself is no longer a live agent, as long as its object
    // still exists.
    if (!gun->IsRangeDamage) return;

    engine::Log::Debug("是范围伤害");
    // Rounded toward zero: a Damage of 25 at 0.5 gives 12.5 and deals 12.
    const float splash = std::trunc(gun->Damage * gun->RangeDamagePercent);
    const std::vector<engine::Collider*> around = scene().Service<engine::PhysicsWorld>().OverlapSphere(
        transform().position(), gun->RangeDamageRadius, RangeDamageLayer, engine::QueryTriggers::Ignore);
    for (engine::Collider* c : around) {
        engine::Log::Debug("击中几个目标");
        engine::GameObject& other = c->gameObject();
        if (&other == hit) continue;
        if (Ai::QAIBase* agent = LiveAgent(&other)) {
            agent->BeAttack(shooterObject, splash);
            ShowDamage(c->transform(), Minus(splash));
        }
    }
}

// Damage is read from the tower's level at the moment of impact. Towers show no combat text.
void Projectiles::DamageByBuilding() {
    Building* firing = building.Get();
    auto* tower = dynamic_cast<TowerBuilding*>(firing);
    if (!tower || !BuildingDB) return;
    const int level = tower->CurLevel;
    // An empty level list also ends here, since no level is below a size of 0.
    if (level < 0 || level >= static_cast<int>(BuildingDB->towerBuildingLevels.size())) return;
    const TowerBuildingLevel& T = BuildingDB->towerBuildingLevels[static_cast<size_t>(level)];
    engine::GameObject* hit = target.Get();
    if (!IsRangeDamage) {
        if (Ai::QAIBase* agent = LiveAgent(hit)) tower->Strike(*agent, std::trunc(T.Attack));
        return;
    }
    // In range mode the target too gets only the reduced share: an Attack of 25 at 0.5 deals 12 to
    // it and to its neighbours alike.
    const float damage = std::trunc(T.Attack * T.RangeAttackPercentage);
    if (Ai::QAIBase* agent = LiveAgent(hit)) tower->Strike(*agent, damage);
    // Unlike the shooter's sweep, this one also finds trigger colliders, and it refills around_ so
    // that the vector is reused from impact to impact.
    scene().Service<engine::PhysicsWorld>().OverlapSphere(transform().position(), T.AttackDamageRange, around_,
                                                         RangeDamageLayer, engine::QueryTriggers::Collide);
    for (engine::Collider* c : around_) {
        engine::GameObject& other = c->gameObject();
        if (&other == hit) continue;
        if (Ai::QAIBase* agent = LiveAgent(&other)) tower->Strike(*agent, damage);
    }
}

} // namespace Quarn::Building
