/*
 * Runs an agent's life from setup through fighting and death to reuse. Fields are copied into the
 * behaviour tree's variables at Start and then every FlameUpdate frames, so a plain field change
 * waits for the next copy. A strike has two steps: Attack picks an entry and starts the animation,
 * whose event later calls AttackAnimationEvent to deal the damage. Damage passes through BeAttack
 * to ChangeHealth and, at zero health, to Dead, which hides the body until InitAi revives it.
 */
#include "game/Ai/QAIBase.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Ai/BloodBarUi.h"
#include "game/Controller/QCharacterController.h"
#include "game/Factions/FactionsManager.h"
#include "game/LevelManager/LevelManager.h"
#include "game/Manager/CombatTextManager.h"
#include "game/Ai/Destructible.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/VFX/AutoCleanVFX.h"

#include <tuple>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quarn::Ai {

QAIBase::QAIBase() {
    // The first agent built gives LevelManager its way to list agents; a hook already installed is
    // left alone.
    if (!LevelManager::LevelManager::FindActiveAgents)
        LevelManager::LevelManager::FindActiveAgents = FindActiveAgents;
}

QAIBase::~QAIBase() { Unlist(); }

void QAIBase::OnEnable() { live_.push_back(this); }
void QAIBase::OnDisable() { Unlist(); }

// Runs on disable and again on destruction, so an agent no longer listed is passed over. The last
// entry fills the gap, which avoids shifting the rest but means live_ keeps no order.
void QAIBase::Unlist() {
    auto it = std::find(live_.begin(), live_.end(), this);
    if (it == live_.end()) return;
    *it = live_.back();
    live_.pop_back();
}

std::vector<engine::GameObject*> QAIBase::FindActiveAgents(const engine::Scene& scene) {
    std::vector<engine::GameObject*> out;
    for (QAIBase* agent : scene.FindObjectsOfType<QAIBase>(false))
        out.push_back(&agent->gameObject());
    return out;
}

engine::Slider* QAIBase::bloodSlide() const {
    return BloodSlide.Get();
}

void QAIBase::Awake() {
    FindParts();
}

// The parts the scene did not wire, from this object. Also run by InitAi, which a spawner may call
// before the agent has ever been awake.
void QAIBase::FindParts() {
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!behaviorTree) behaviorTree = GetComponent<engine::bt::BehaviorTree>();
    if (!navMeshAgent) navMeshAgent = GetComponent<engine::NavAgent>();
    if (!collider) collider = GetComponent<engine::Collider>();
}

void QAIBase::Start() {
    if (!BehaveTreeInited) WriteTreeVariables();
    CurAiState = AiState::Idle;
    // The bar must exist before SwitchFaction below can colour it.
    if (!InitAiUied) BuildUi();
    // RandomAttack draws against this sum, which later changes to attackTypes do not update.
    for (const AttackType& a : attackTypes)
        AllWeight += a.AttackWeight;
    RandomAttackIndex = -1;
    LastAttackTime = 0;
    SwitchFaction(CurFactions);
}

void QAIBase::WriteTreeVariables() {
    if (engine::bt::BehaviorTree* tree = behaviorTree.Get()) {
        tree->restartWhenComplete = true;
        tree->SetVariableValue("AttackLayer", DetectionLayer);
        tree->SetVariableValue("Self", &gameObject());
        tree->SetVariableValue("SeeRadius", DetectionRadius);
        tree->SetVariableValue("RunSpeed", RunSpeed);
        tree->SetVariableValue("WalkSpeed", WalkSpeed);
        tree->SetVariableValue("RotateSpeed", RotateSpeed);
        tree->SetVariableValue("ArriveDistance", ArriveDistance);
        tree->SetVariableValue("FollowTarget", FollowTarget);
        tree->SetVariableValue("FinalTarget", FinalTarget);
        tree->SetVariableValue("FinalPosition", FinalPosition);
        tree->SetVariableValue("Target", CurTarget);
        tree->SetVariableValue("FollowArriveDistance", FollowArriveDistance);
        tree->SetVariableValue("StartFollowDistance", StartFollowDistance);
    }
    BehaveTreeInited = true;
}

void QAIBase::BuildUi() {
    const engine::Vector3 here = transform().position();
    if (!NameUi && NameUiPrefab) {
        engine::GameObject& label = engine::Instantiate(scene(), *NameUiPrefab, here + NameUiOffest,
                                                        engine::Quaternion::Identity(), &transform());
        NameUi = &label;
        if (auto* text = label.GetComponentInChildren<engine::Text>(true)) {
            text->SetText(AIname);
            text->SetColor(NameColor);
        }
    }
    if (!BloodBar && BloodBarPrefab) {
        engine::GameObject& bar = engine::Instantiate(scene(), *BloodBarPrefab, here + BloodBarOffest,
                                                      engine::Quaternion::Identity(), &transform());
        BloodBar = &bar;
        BloodSlide = bar.GetComponentInChildren<engine::Slider>(true);
        if (engine::Slider* slide = BloodSlide.Get()) slide->SetValue(1);
    }
    InitAiUied = true;
}

void QAIBase::Update() {
    engine::Animator* anim = animator.Get();
    engine::NavAgent* agent = navMeshAgent.Get();
    if (anim && agent) anim->SetFloat("Speed", agent->velocity().Magnitude());

    // A period below one frame refreshes every frame rather than never.
    const double period = FlameUpdate >= 1 ? FlameUpdate : 1;
    // The integer shortcut stops at 2^53, up to which a double holds every whole number exactly,
    // so both ways agree.
    const int64_t frame = engine::Time::FrameCount();
    // A whole period (the usual case) takes an integer remainder: the same answer without a libm call.
    const bool whole =
        period == std::floor(period) && period < 2147483648.0 && frame >= 0 && frame < (int64_t{1} << 53);
    // The default 60 is due on frames 0, 60 and 120; a period of 2.5 goes through fmod and is due
    // on frames 0, 5 and 10.
    const bool due = whole ? frame % static_cast<int64_t>(period) == 0
                           : std::fmod(static_cast<double>(frame), period) == 0;
    if (!due) return;
    if (aIMission == AIMission::Follow)
        if (const Manager::GameManager* game = Manager::GameManager::Instance) FollowTarget = game->Player;
    WriteTreeVariables();
}

// Undoes what Dead did and refills the health. It also clears FinalTarget, so a spawner must call
// SetTarget after this, not before. The object is activated last, once its state is ready.
void QAIBase::InitAi(engine::Vector3 SpawnPosition) {
    FindParts();
    engine::bt::BehaviorTree* tree = behaviorTree.Get();
    // The tree is off while the body is moved and comes back on only if the agent was placed;
    // after a failed Warp it stays off.
    if (tree) tree->SetEnabled(false);
    bool placed = true;
    if (engine::NavAgent* agent = navMeshAgent.Get())
        placed = agent->Warp(SpawnPosition);
    else
        transform().SetPosition(SpawnPosition);
    if (tree && placed) tree->SetEnabled(true);

    // A pool may hand out an agent that is still lying dead: it must not vanish later nor stay down.
    StopCoroutine("DeadHide");
    if (engine::Animator* anim = animator.Get()) anim->SetBool("Dead", false);

    CurAiState = AiState::Idle;
    RandomAttackIndex = -1;
    CurHealth = MaxHealth;
    LastAttackTime = 0;
    if (engine::Collider* c = collider.Get()) c->SetEnabled(true);

    if (engine::GameObject* label = NameUi.Get()) label->SetActive(true);
    if (engine::GameObject* bar = BloodBar.Get()) {
        bar->SetActive(true);
        if (engine::Slider* slide = BloodSlide.Get()) slide->SetValue(1);
    }
    FinalTarget = nullptr;
    gameObject().SetActive(true);
}

void QAIBase::SetTarget(engine::GameObject* Target, AIMission mission) {
    FinalTarget = Target;
    aIMission = mission;
}

void QAIBase::BeAttack(engine::GameObject* /*Attker*/, float DamageAmount) {
    // Dying twice would raise the death hook (and drop the loot) twice.
    if (CurAiState == AiState::Dead) return;
    ChangeHealth(-DamageAmount);
    // A hit of 0.5 still lowers the health but shows no effect. Without a HitPoint the effect
    // appears at the agent's own position.
    if (DamageAmount >= 1) {
        const Manager::PoolManager* pools = Manager::PoolManager::Instace;
        engine::ObjectPool* pool = pools ? pools->GetPoolgByName(HitEffectPool) : nullptr;
        engine::Transform* at = HitPoint ? HitPoint.Get() : &transform();
        if (pool)
            if (engine::GameObject* fx = pool->Spawn(at->position(), engine::Quaternion::Identity(), at))
                if (auto* vfx = fx->GetComponent<VFX::AutoCleanVFX>()) vfx->StartVFX(HitEffectScale, -1);
    }
    if (CurHealth <= 0) Dead();
}

// Shows the health on the bar as a fraction: 100 less 30, with MaxHealth 100, gives 0.7. Reaching
// zero here does not kill by itself; BeAttack tests for that after the call.
void QAIBase::ChangeHealth(float Amount) {
    const float next = CurHealth + Amount;
    CurHealth = next < 0 ? 0 : (next > MaxHealth ? MaxHealth : next);
    if (engine::Slider* slide = BloodSlide.Get()) slide->SetValue(MaxHealth > 0 ? CurHealth / MaxHealth : 0);
}

void QAIBase::Dead() {
    // Set before DeadEvent is raised, so a listener that strikes this agent again is turned away
    // at the top of BeAttack.
    CurAiState = AiState::Dead;
    if (engine::Animator* anim = animator.Get()) anim->SetBool("Dead", true);
    if (engine::Collider* c = collider.Get()) c->SetEnabled(false);

    if (engine::GameObject* label = NameUi.Get()) label->SetActive(false);
    if (engine::GameObject* bar = BloodBar.Get()) bar->SetActive(false);
    if (engine::NavAgent* agent = navMeshAgent.Get()) agent->ResetPath();
    if (engine::Slider* slide = BloodSlide.Get()) slide->SetValue(0);
    // A running chase would otherwise keep steering the body; from the root the tree sees the death.
    if (engine::bt::BehaviorTree* tree = behaviorTree.Get()) tree->Restart();

    DeadEvent.Invoke();
    // InitAi stops the coroutine by this name, so the two strings must match.
    StartCoroutine(DeadHide(), "DeadHide");
}

// The object is deactivated rather than destroyed, so InitAi can bring it back.
engine::Routine QAIBase::DeadHide() {
    co_await engine::Wait::Seconds(DeadHideTime);
    gameObject().SetActive(false);
}

// Adds up the weights and returns the first entry whose span holds the roll. With weights 3 and 1
// the roll runs from 0 to 4: 0 to 3 pick index 0 and 4 picks index 1, since a roll on a shared
// edge goes to the earlier entry.
int QAIBase::RandomAttack() {
    const int r = engine::Random::Range(0, AllWeight + 1);
    int t = 0;
    for (size_t i = 0; i < attackTypes.size(); ++i) {
        if (t <= r && r <= t + attackTypes[i].AttackWeight) return static_cast<int>(i);
        t += attackTypes[i].AttackWeight;
    }
    return 0;
}

void QAIBase::Attack(engine::GameObject* /*Target*/) {
    if (attackTypes.empty()) return;
    // The choice is kept through refused calls, so repeated calls wait out the cool-down of one
    // entry instead of drawing until a shorter one comes up.
    if (RandomAttackIndex == -1) RandomAttackIndex = RandomAttack();
    if (RandomAttackIndex >= static_cast<int>(attackTypes.size())) RandomAttackIndex = 0;
    const AttackType& chosen = attackTypes[static_cast<size_t>(RandomAttackIndex)];
    const float now = static_cast<float>(engine::Time::GameTime());
    // Zero stands for no attack yet and skips the wait. With AttackCd 2 and the last attack at 10,
    // a call at 11.5 is refused and one at 12 goes through.
    if (LastAttackTime != 0 && now - LastAttackTime < chosen.AttackCd) return;

    engine::Animator* anim = animator.Get();
    if (anim) {
        if (anim->GetCurrentStateName(0) != "NormalAttack") anim->SetTrigger("Attack");
        anim->SetFloat("RandomAction", chosen.AttackAnimationId);
    }
    LastAttackTime = now;
}

bool QAIBase::IsTargetDead(const engine::GameObject& target) {
    // A target taken out of the world (a driver inside a vehicle) is as good as gone.
    if (!target.activeInHierarchy()) return true;
    bool buildingDead = false;
    // Kinds are tested in the same order as in AttackAnimationEvent, so both treat an object that
    // carries several of them alike.
    if (Buildings.Find && Buildings.Find(target, buildingDead)) return buildingDead;
    if (const auto* vitals = target.GetComponent<Controller::QCharacterController>()) return vitals->isDead;
    if (const auto* agent = target.GetComponent<QAIBase>()) return agent->CurAiState == AiState::Dead;
    return false;
}

void QAIBase::AttackAnimationEvent() {
    PlaySound(AttackSound);
    // Without a chosen attack there is nothing to strike with.
    if (RandomAttackIndex < 0 || attackTypes.empty()) return;
    if (RandomAttackIndex >= static_cast<int>(attackTypes.size())) RandomAttackIndex = 0;

    const engine::Vector2 range = attackTypes[static_cast<size_t>(RandomAttackIndex)].DamageRange;
    // Both ends are cut to whole numbers before the roll, so 5.8 counts as 5.
    const float damage = static_cast<float>(
        engine::Random::Range(static_cast<int>(std::trunc(range.x)), static_cast<int>(std::trunc(range.y))));

    engine::GameObject* target = CurTarget.Get();
    if (!target) return;
    // Measured at the moment of the strike, since the target may have moved after the swing began.
    // Leaving here keeps the chosen entry for the next Attack. The negated test also rejects a
    // distance that is not a number.
    if (!(engine::Vector3::Distance(transform().position(), target->transform().position()) <
          ArriveDistance + ExtraReach(*target)))
        return;

    bool buildingDead = false;
    // The first matching kind takes the blow and the rest are not tried. Only a Destructible gets
    // the VehicleDamageScale factor: a roll of 10 at scale 1.5 lands there as 15.
    if (Buildings.Find && Buildings.Find(*target, buildingDead)) {
        if (buildingDead) return;
        if (Buildings.DmageBuilding) Buildings.DmageBuilding(*target, damage);
    } else if (auto* vitals = target->GetComponent<Controller::QCharacterController>()) {
        if (vitals->isDead) return;
        vitals->LastStruckBy = AIname;
        vitals->BeAttack(damage);
    } else if (auto* other = target->GetComponent<QAIBase>()) {
        if (other->CurAiState == AiState::Dead) return;
        other->BeAttack(&gameObject(), damage);
    } else if (auto* armour = target->GetComponent<Destructible>()) {
        if (armour->isDead) return;
        armour->BeAttack(damage * VehicleDamageScale);
    } else {
        RandomAttackIndex = -1;
        return;
    }

    if (Manager::CombatTextManager* texts = Manager::CombatTextManager::Instance) {
        // Sixteen bytes are enough: the added minus, up to eleven characters of a 32-bit int and
        // the closing zero make thirteen.
        char text[16];
        std::snprintf(text, sizeof text, "-%d", static_cast<int>(damage));
        texts->CreateCombatText(target->transform(), text);
    }
    // Makes the next Attack draw afresh; until then, another event plays the sound but strikes
    // nothing.
    RandomAttackIndex = -1;
}

void QAIBase::PlaySound(const std::string& group) {
    if (!group.empty()) scene().Service<engine::AudioManager>().PlayAt(group, transform().position(), 1);
}

void QAIBase::PlayFootstepSound() {
    PlaySound(FootstepSound);
}

void QAIBase::PlayRoarSound() {
    PlaySound(RoarSound);
}

void QAIBase::CheckClearTarget() {
    engine::GameObject* target = CurTarget.Get();
    if (!target) return;
    // Without a NavWorld the path test cannot pass, so the target is dropped then too.
    const engine::NavWorld* world = scene().FindService<engine::NavWorld>();
    if (world && world->CalculatePath(transform().position(), target->transform().position(), path)) return;
    // The field and the tree variable are cleared together, or the tree would keep the old target
    // until the next refresh.
    CurTarget = nullptr;
    if (engine::bt::BehaviorTree* tree = behaviorTree.Get())
        tree->SetVariableValue("Target", static_cast<engine::GameObject*>(nullptr));
}

void QAIBase::Retarget(const engine::GameObject& from, engine::GameObject& to) {
    engine::bt::BehaviorTree* tree = behaviorTree.Get();
    // Only what changed goes to the tree: a whole horde turns on one frame.
    const std::tuple<engine::Ref<engine::GameObject>*, const char*, int*> held[] = {
        {&CurTarget, "Target", &targetPlaces_[0]},
        {&FinalTarget, "FinalTarget", &targetPlaces_[1]},
        {&FollowTarget, "FollowTarget", &targetPlaces_[2]}};
    // One object may be held in several roles, so the loop does not stop at the first match.
    for (const auto& [ref, variable, place] : held) {
        // The driver is alive: its id says what a look-up of the reference would.
        if (ref->Id() != from.Id()) continue;
        *ref = &to;
        if (tree) tree->SetVariableValue(variable, *ref, *place);
    }
}

void QAIBase::RetargetAll(const engine::Scene& scene, const engine::GameObject& from, engine::GameObject& to) {
    // Walks live_ itself, so nothing reached from Retarget may enable, disable or destroy an
    // agent: that would change the list under the loop.
    for (QAIBase* agent : live_)
        if (&agent->scene() == &scene) agent->Retarget(from, to);
}

float QAIBase::BodyRadius(const engine::GameObject& go) {
    if (const auto* capsule = go.GetComponent<engine::CharacterController>()) return capsule->radius;
    // A trigger is not solid, so it counts as no body.
    if (const auto* capsule = go.GetComponent<engine::CapsuleCollider>(); capsule && !capsule->isTrigger())
        return capsule->radius();
    return 0;
}

float QAIBase::ExtraReach(const engine::GameObject& target) const {
    // The agent's own body does not change; the seek asks on every tick.
    if (ownRadius_ < 0) ownRadius_ = BodyRadius(gameObject());
    // An agent of radius 0.4 facing a body of 1.2 gains 0.8, so an ArriveDistance of 1.5 becomes
    // 2.3. A narrower target gives a negative difference, cut to 0 so the reach does not shrink.
    const float wider = BodyRadius(target) - ownRadius_;
    return wider > 0 ? wider : 0;
}

void QAIBase::SetBarColor(engine::Color color) {
    engine::GameObject* bar = BloodBar.Get();
    if (!bar) return;
    if (auto* ui = bar->GetComponentInChildren<Ui::BloodBarUi>(true))
        if (engine::Image* fill = ui->BloodBarColor.Get()) fill->SetColor(color);
}

void QAIBase::SwitchFaction(Factions::Factions factionType) {
    // Recorded even when the lookup below fails; layers, mission, detection and bar colour then
    // stay as they were.
    CurFactions = factionType;
    const Factions::FactionsManager* manager = Factions::FactionsManager::Instance;
    const Factions::Faction* faction = manager ? manager->GetFaction(factionType) : nullptr;
    if (!faction) {
        engine::Log::Warning("QAIBase " + gameObject().name() + ": no faction record for faction " +
                             std::to_string(static_cast<int>(factionType)));
        return;
    }
    // Colliders on child objects take the layer too, so the whole body belongs to the faction. A
    // negative result leaves the layers alone.
    const int layer = engine::Layers::NameToLayer(faction->BelongFaction);
    if (layer >= 0)
        for (engine::Collider* c : gameObject().GetComponentsInChildren<engine::Collider>(true))
            c->gameObject().SetLayer(layer);

    // Both branches replace the mission, even one given through SetTarget. Other factions keep
    // their mission and detection mask.
    if (factionType == Factions::Factions::Enemy) {
        aIMission = AIMission::AttackToTarget;
        DetectionLayer = faction->EnmityFaction;
        SetBarColor(BloodBarEnmityColor);
    } else if (factionType == Factions::Factions::Companion) {
        aIMission = AIMission::Follow;
        DetectionLayer = faction->EnmityFaction;
        SetBarColor(BloodBarCompanionColor);
    }
}

// FollowTarget is not set here: Update takes the player from GameManager at its next refresh.
void QAIBase::Follow() {
    aIMission = AIMission::Follow;
}

void QAIBase::DefendPosition() {
    aIMission = AIMission::DefendPosition;
    // The post is where the agent stands at the time of the call.
    FinalPosition = transform().position();
}

void QAIBase::OnPointerClick(engine::PointerEventData& /*e*/) {
    if (SwitchDetails) SwitchDetails(*this);
}

bool QAIBase::OnMessage(std::string_view name, const engine::MessageArg& /*arg*/) {
    // Senders know these actions only by the strings, so a renamed method must keep its old string
    // here. An unknown name returns false.
    if (name == "AttackAnimationEvent")
        AttackAnimationEvent();
    else if (name == "PlayFootstepSound")
        PlayFootstepSound();
    else if (name == "PlayRoarSound")
        PlayRoarSound();
    else if (name == "Dead")
        Dead();
    else if (name == "Follow")
        Follow();
    else if (name == "DefendPosition")
        DefendPosition();
    else if (name == "CheckClearTarget")
        CheckClearTarget();
    else
        return false;
    return true;
}

} // namespace Quarn::Ai
