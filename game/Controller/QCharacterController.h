#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/math/Vector.h"

#include <string>

namespace engine {
class Animator;
}

namespace Quarn::Item {
struct ItemDB;
}

namespace Quarn::Controller {

class CharacterMotor;

// The player character's health and stamina: drain while moving, refill while standing, slow
// regeneration, a limp at a quarter of full health, hits, death and revival.
//
// Armour does not soften hits: damage arrives already rolled and truncated by the attacker.
class QCharacterController : public engine::Component {
public:
    float CurHealth = 50;
    float MaxHealth = 100;
    float CurHealthReply = 0; // per second
    // While on, the ordinary hit does nothing.
    bool OpenInvincible = false;
    float CurStamina = 50;
    float MaxStamina = 0;
    float CurStaminaReply = 0;    // per second, while standing
    float WalkConsumeStamina = 0; // per second
    float RunConsumeStamina = 0;  // per second
    bool isDead = false;
    // Who struck last (the striking agent's name): the cause of a death, for the game's summary.
    std::string LastStruckBy;
    float InjureRunSpeed = 0;
    // The movement controller's run speed when the game started.
    float InitRunSpeed = 0;
    bool OpenAudio = false;
    std::string InjureSound;
    float InjureSoundVolume = 1;
    std::string HeartbeatSound;
    float HeartbeatSoundVolume = 1;
    std::string HitSound;
    float HitSoundVolume = 1;
    std::string DeathSound;
    float DeathSoundVolume = 1;
    engine::EventHook<QCharacterController&> UpdateHealthEvent;
    engine::EventHook<QCharacterController&> InitEvent;
    engine::EventHook<> BeAttackEvent;
    engine::EventHook<> DeathEvent;
    // Period in frames of the vitals update while OpenFlameUpdate is on.
    float FlameUpdate = 0;
    bool OpenFlameUpdate = false;
    // The character's own close-up camera, switched off at start.
    engine::Ref<engine::Component> virtualCamera;
    // The movement controller of the same character.
    engine::Ref<CharacterMotor> topDownController;
    // The character's animation state machine; layer 1 is the injured layer.
    engine::Ref<engine::Animator> animator;

    void ChangeHalth(float volume);
    // The ordinary hit of enemy melee attacks.
    void BeAttack(float damage);
    // The hit with a direction, which also plays the hit reaction.
    void BeAttack(float damage, engine::Vector3 AttackPoint, engine::Vector3 AttackerPosition);
    void Death();
    void Revive();
    void ConsumeStamina(float value);
    bool CanUseItem() const { return !isDead; }
    // Applies a drug; false when it cannot be used (so the backpack keeps it).
    bool UseItem(const Item::ItemDB* itemDB);
    void DeathAnimationEvent() {}
    void UpdateState();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine Invincible(float seconds);
    // Game time at which the running invincibility ends; 0 when none runs. Hiding the character (a driver
    // in a vehicle) ends its timers, and this lets the phase end on time once it is shown again.
    double invincibleEnds_ = 0;
    bool Injured() const { return CurHealth <= 0.25f * MaxHealth; }
    void PlaySound2D(const std::string& group, float volume);
};

} // namespace Quarn::Controller
