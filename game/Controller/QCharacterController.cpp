#include "game/Controller/QCharacterController.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CharacterController.h"
#include "game/Controller/CharacterMotor.h"
#include "game/Item/DrugDB.h"
#include "game/Ui/ToolTipsUI.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Controller {

namespace {
// The limp layer of the character's animation state machine.
constexpr int InjuredLayer = 1;

// Within 0 and `max`; a maximum below 0 from a bad scene setting gives 0 rather than undefined results.
float ClampToMax(float value, float max) {
    return std::max(0.0f, std::min(value, max));
}
} // namespace

void QCharacterController::Start() {
    if (engine::Component* camera = virtualCamera.Get()) camera->gameObject().SetActive(false);
    if (!topDownController) topDownController = GetComponent<CharacterMotor>();
    if (!animator) animator = gameObject().GetComponentInChildren<engine::Animator>(true);
    if (CharacterMotor* controller = topDownController.Get()) InitRunSpeed = controller->RunSpeed;
    InitEvent.Invoke(*this);
}

void QCharacterController::Update() {
    // A period below one frame would never come round; it means every frame.
    if (OpenFlameUpdate && FlameUpdate >= 1 &&
        std::fmod(static_cast<double>(engine::Time::FrameCount()), static_cast<double>(FlameUpdate)) != 0)
        return;
    UpdateState();
}

void QCharacterController::UpdateState() {
    if (isDead) return;
    const float dt = engine::Time::DeltaTime();
    CharacterMotor* controller = topDownController.Get();

    if (controller && controller->isWalk) ConsumeStamina(WalkConsumeStamina * dt);
    if (controller && controller->isRun) ConsumeStamina(RunConsumeStamina * dt);
    // Regeneration only runs below the maximum and stops at it.
    if (CurHealth < MaxHealth) CurHealth = std::min(MaxHealth, CurHealth + dt * CurHealthReply);
    if (controller && !controller->isMove && CurStamina < MaxStamina)
        CurStamina = std::min(MaxStamina, CurStamina + dt * CurStaminaReply);

    engine::Animator* anim = animator.Get();
    const float weight = anim ? anim->GetLayerWeight(InjuredLayer) : -1;
    if (!Injured()) {
        if (weight == 1) {
            anim->SetLayerWeight(InjuredLayer, 0);
            if (controller) controller->RunSpeed = InitRunSpeed;
        }
        if (OpenAudio) {
            auto& audio = scene().Service<engine::AudioManager>();
            audio.StopAll(HeartbeatSound);
            audio.StopAll(InjureSound);
        }
    } else {
        if (weight == 0) {
            anim->SetLayerWeight(InjuredLayer, 1);
            if (controller) controller->RunSpeed = InjureRunSpeed;
        }
        if (OpenAudio) {
            PlaySound2D(HeartbeatSound, HeartbeatSoundVolume);
            PlaySound2D(InjureSound, InjureSoundVolume);
        }
    }
}

void QCharacterController::ChangeHalth(float volume) {
    CurHealth = ClampToMax(CurHealth + volume, MaxHealth);
    UpdateHealthEvent.Invoke(*this);
}

void QCharacterController::ConsumeStamina(float value) {
    CurStamina = ClampToMax(CurStamina - value, MaxStamina);
}

void QCharacterController::BeAttack(float damage) {
    // Attackers stop striking a dead player; a stray hit must not kill the character a second time.
    if (OpenInvincible || isDead) return;
    ChangeHalth(-damage);
    if (!HitSound.empty()) PlaySound2D(HitSound, HitSoundVolume);
    if (CurHealth <= 0) Death();
}

void QCharacterController::BeAttack(float damage, engine::Vector3 /*AttackPoint*/,
                                    engine::Vector3 AttackerPosition) {
    CharacterMotor* controller = topDownController.Get();
    if ((controller && controller->isDead) || OpenInvincible) return;
    ChangeHalth(-damage);
    BeAttackEvent.Invoke();
    if (!HitSound.empty()) PlaySound2D(HitSound, HitSoundVolume);

    engine::Animator* anim = animator.Get();
    if (CurHealth != 0) {
        if (Injured()) {
            if (controller) controller->RunSpeed = InjureRunSpeed;
            if (anim && anim->GetLayerWeight(InjuredLayer) == 0) anim->SetLayerWeight(InjuredLayer, 1);
        } else {
            if (controller) controller->RunSpeed = InitRunSpeed;
            if (anim && anim->GetLayerWeight(InjuredLayer) == 1) anim->SetLayerWeight(InjuredLayer, 0);
        }
    } else {
        Death();
    }
    if (isDead || !anim) return;

    // The hit reaction plays toward where the blow came from, in the character's own frame.
    const engine::Vector3 away = (transform().position() - AttackerPosition).Normalized();
    const float yaw = transform().eulerAngles().y;
    const engine::Vector3 local = engine::Quaternion::AngleAxis(-yaw, engine::Vector3::Up()) * away;
    anim->SetTrigger("BeBigAttack");
    anim->SetFloat("BeAttackDirectionX", local.x);
    anim->SetFloat("BeAttackDirectionY", local.z);
}

void QCharacterController::Death() {
    CharacterMotor* controller = topDownController.Get();
    if (controller)
        if (auto& capsule = controller->characterController) capsule->SetEnabled(false);
    CurHealth = 0;
    isDead = true;
    if (controller) controller->isDead = true;
    if (engine::Animator* anim = animator.Get()) {
        anim->SetBool("Death", true);
        anim->SetFloat("RandomIdle", static_cast<float>(engine::Random::Range(0, 3)));
    }
    PlaySound2D(DeathSound, DeathSoundVolume);
    DeathEvent.Invoke();
}

void QCharacterController::Revive() {
    isDead = false;
    CurHealth = MaxHealth;
    // Health displays follow this hook; without it they would keep showing the dead character.
    UpdateHealthEvent.Invoke(*this);
    if (engine::Animator* anim = animator.Get()) {
        anim->SetBool("Death", false);
        anim->SetEnabled(true);
    }
    if (Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance)
        tips->ShowWarningUi("您的角色已复活，并获得10秒的无敌时间!");
    if (CharacterMotor* controller = topDownController.Get()) {
        controller->isDead = false;
        controller->ActiveController = true;
        if (auto& capsule = controller->characterController) capsule->SetEnabled(true);
    }
    StartCoroutine(Invincible(10));
}

engine::Routine QCharacterController::Invincible(float seconds) {
    OpenInvincible = true;
    // The first timer to end switches the phase off, so a later revival does not move the end.
    const double ends = engine::Time::GameTime() + seconds;
    if (invincibleEnds_ == 0 || ends < invincibleEnds_) invincibleEnds_ = ends;
    co_await engine::Wait::Seconds(seconds);
    OpenInvincible = false;
    invincibleEnds_ = 0;
}

void QCharacterController::OnEnable() {
    // A character hidden while its invincibility ran (it got into a vehicle) lost the timer with it: the
    // phase still lasts only until its end, however long the character was away.
    if (invincibleEnds_ == 0) return;
    const double left = invincibleEnds_ - engine::Time::GameTime();
    if (left > 0) {
        StartCoroutine(Invincible(static_cast<float>(left)));
        return;
    }
    OpenInvincible = false;
    invincibleEnds_ = 0;
}

bool QCharacterController::UseItem(const Item::ItemDB* itemDB) {
    if (isDead || !itemDB || itemDB->ItemType != Item::ItemType::Consumables) return false;
    const auto* drug = itemDB->As<Item::DrugDB>();
    if (!drug || drug->consumablesType != Item::ConsumablesDB::ConsumablesType::Drug) return false;
    ChangeHalth(drug->ReplyHealth);
    return true;
}

void QCharacterController::PlaySound2D(const std::string& group, float volume) {
    scene().Service<engine::AudioManager>().Play(group, volume);
}

bool QCharacterController::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "DeathAnimationEvent") {
        DeathAnimationEvent();
        return true;
    }
    if (name == "Revive") {
        Revive();
        return true;
    }
    if (name == "Death") {
        Death();
        return true;
    }
    return false;
}

} // namespace Quarn::Controller
