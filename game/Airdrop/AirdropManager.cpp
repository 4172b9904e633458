/*
 * Runs a drop as one coroutine, from the warning tip to the reward standing on the ground. Both
 * AirdropFall overloads start AirdropFalling, which fixes the landing spot, brings out the crate,
 * hangs a reward below it with its triggers off, and then moves both down frame by frame. Once the
 * crate is near the spot it is hidden, and the reward is set down and made usable. Objects that
 * must outlive a wait are held as Refs and looked up again, since they may be destroyed between
 * frames.
 */
#include "game/Airdrop/AirdropManager.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instance.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "game/Ai/QAIBase.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Ui/ToolTipsUI.h"
#include "game/VFX/AutoCleanVFX.h"

namespace Quarn::Airdrop {

namespace {
// Metres from the landing spot at which the fall ends. A crate stopping at 3.5 has its reward 5
// lower, 1.5 under the spot, so landing must place the reward again.
constexpr float kLandingDistance = 3.5f;
constexpr float kRewardBelowCrate = 5.0f;

// A reward is not for use while it hangs under the crate: a vehicle's enter trigger, a weapon crate's
// pickup sphere and the like are switched off for the fall, and these are the ones to switch on again.
std::vector<engine::Ref<engine::Collider>> SwitchOffTriggers(const engine::GameObject& reward) {
    std::vector<engine::Ref<engine::Collider>> off;
    for (engine::Collider* c : reward.GetComponentsInChildren<engine::Collider>(true)) {
        // Triggers already off are left out of the list, so SwitchOn cannot enable one that was
        // off before the drop.
        if (!c->isTrigger() || !c->enabled()) continue;
        c->SetEnabled(false);
        off.emplace_back(c);
    }
    return off;
}

void SwitchOn(const std::vector<engine::Ref<engine::Collider>>& triggers) {
    for (const engine::Ref<engine::Collider>& ref : triggers)
        if (engine::Collider* c = ref.Get()) c->SetEnabled(true);
}
} // namespace

AirdropManager::AirdropManager() { engine::ClaimInstance(Instance, this); }
AirdropManager::~AirdropManager() { engine::ReleaseInstance(Instance, this); }

// Null for a revival, so a caller must rule that kind out before dereferencing.
const std::vector<const engine::Template*>* AirdropManager::ListOf(AirdropType kind) const {
    switch (kind) {
    case AirdropType::Vehicle: return &VehicleList;
    case AirdropType::Weaponbox: return &WeaponBoxList;
    case AirdropType::Mecha: return &MechaList;
    case AirdropType::Mercenaries: return &MercenariesList;
    case AirdropType::Revive: return nullptr;
    }
    return nullptr;
}

void AirdropManager::AirdropFall(AirdropType airdropType) {
    if (Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance) tips->ShowWarningUi("请注意！您所在的位置即将投放空投!");
    StartCoroutine(AirdropFalling(airdropType), "AirdropFalling");
}

void AirdropManager::AirdropFall(int i) {
    if (Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance) tips->ShowWarningUi("请注意！您所在的位置即将投放空投!");
    AirdropType kind;
    // These numbers are not the enum's values: 0 means Mecha here but Vehicle in AirdropType, so a
    // cast would drop the wrong kind.
    switch (i) {
    case 0: kind = AirdropType::Mecha; break;
    case 1: kind = AirdropType::Mercenaries; break;
    case 2: kind = AirdropType::Vehicle; break;
    case 3: kind = AirdropType::Weaponbox; break;
    default: return;
    }
    StartCoroutine(AirdropFalling(kind), "AirdropFalling");
}

void AirdropManager::SpawnEffect(const std::string& poolName, engine::Vector3 at, float scale, float hideAfter) {
    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    engine::ObjectPool* pool = pools ? pools->GetPoolgByName(poolName) : nullptr;
    // Effects are optional: without a manager, pool or object the drop simply goes on.
    if (!pool) return;
    engine::GameObject* effect = pool->Spawn(at, engine::Quaternion::Identity(), &pool->transform());
    if (!effect) return;
    effect->transform().SetEulerAngles({-90, 0, 0});
    if (auto* clean = effect->GetComponent<VFX::AutoCleanVFX>()) clean->StartVFX(scale, hideAfter);
}

engine::Routine AirdropManager::AirdropFalling(AirdropType kind) {
    const Manager::GameManager* game = Manager::GameManager::Instance;
    const engine::GameObject* player = game ? game->Player.Get() : nullptr;
    // Leaves before counting, so dropsByKind holds only drops that got a player and a crate
    // template.
    if (!player || !AirdropPrefab) co_return;
    ++dropsByKind[static_cast<size_t>(kind)];
    // Copied once: the drop comes down here even if the player walks away.
    const engine::Vector3 T = player->transform().position();
    const engine::Vector3 top = T + engine::Vector3{0, AirdropHeight, 0};

    // One crate serves successive drops: landing only hides it, and it is created again only if it
    // was destroyed.
    engine::GameObject* crate = AirdropObj.Get();
    if (!crate) {
        crate = &engine::Instantiate(scene(), *AirdropPrefab, top, engine::Quaternion::Identity());
        AirdropObj = crate;
    } else {
        crate->SetActive(true);
        crate->transform().SetPosition(top);
    }
    engine::Ref<engine::GameObject> crateRef(crate);
    auto& audio = scene().Service<engine::AudioManager>();
    if (!AirMusic.empty()) audio.PlayAttached(AirMusic, player->transform(), 1);

    const auto pickIndex = [](const std::vector<const engine::Template*>& list) {
        return engine::Random::Range(0, static_cast<int>(list.size()));
    };
    int mercenary = pickIndex(MercenariesList);
    engine::Ref<engine::GameObject> reward;
    if (kind == AirdropType::Revive) {
        // Raised as the fall begins, not at landing; the crate then comes down with no reward.
        ReviveEvent.Invoke();
    } else {
        const std::vector<const engine::Template*>& list = *ListOf(kind);
        if (list.empty()) {
            engine::Log::Debug("空投没有可投放的奖励");
        } else {
            // The chosen index is kept because landing builds the mercenary again from the same
            // template.
            const int index = kind == AirdropType::Mercenaries ? (mercenary = pickIndex(list)) : pickIndex(list);
            engine::GameObject& made = engine::Instantiate(scene(), *list[static_cast<size_t>(index)],
                                                           crate->transform().position(), engine::Quaternion::Identity());
            // Keeps the carried mercenary's AI inactive during the fall.
            if (kind == AirdropType::Mercenaries)
                if (auto* ai = made.GetComponent<Ai::QAIBase>()) ai->ActiveAI = false;
            reward = &made;
        }
    }
    std::vector<engine::Ref<engine::Collider>> inert;
    // Nothing has waited since the reward was made, so its triggers are off before the first
    // falling frame.
    if (const engine::GameObject* r = reward.Get()) inert = SwitchOffTriggers(*r);
    SpawnEffect(FallEffectPool, T + FallEffectOffest, 1, 8);

    for (;;) {
        engine::GameObject* c = crateRef.Get();
        if (!c) {
            SwitchOn(inert); // no landing to wait for: the reward stays usable where it hangs
            co_return;
        }
        engine::Vector3 at = c->transform().position();
        // The crate falls straight down, so this is its height above the spot: from 50 at speed
        // 10, it covers 46.5 in about 4.65 seconds.
        if (engine::Vector3::Distance(at, T) <= kLandingDistance) break;
        at.y -= engine::Time::DeltaTime() * FallingSpeed;
        c->transform().SetPosition(at);
        if (engine::GameObject* r = reward.Get()) r->transform().SetPosition({at.x, at.y - kRewardBelowCrate, at.z});
        co_await engine::Wait::Frame();
    }

    // Still valid: the loop found it just before breaking, with no wait in between.
    engine::GameObject* c = crateRef.Get();
    const engine::Vector3 crateAt = c->transform().position();
    c->SetActive(false);
    if (kind == AirdropType::Mercenaries) {
        // The carried copy goes and a fresh one is initialised on the spot; the triggers in inert
        // belonged to the old copy, so they need no switching on.
        if (engine::GameObject* carried = reward.Get()) scene().Destroy(*carried);
        reward = nullptr;
        if (!MercenariesList.empty()) {
            engine::GameObject& made = engine::Instantiate(
                scene(), *MercenariesList[static_cast<size_t>(mercenary)], crateAt, engine::Quaternion::Identity());
            made.transform().SetPosition(T);
            if (auto* ai = made.GetComponent<Ai::QAIBase>()) {
                ai->InitAi(T);
                ai->ActiveAI = true;
            }
            reward = &made;
        }
    } else if (engine::GameObject* r = reward.Get()) {
        r->transform().SetPosition(T);
        SwitchOn(inert);
    }
    SpawnEffect(GroundEffectPool, T + FallEffectOffest, 2, -1);
    if (!FallingGroundMusic.empty()) {
        // The sound goes with the reward, or plays at the spot when there is none, as after a
        // revival or an empty list.
        if (engine::GameObject* r = reward.Get())
            audio.PlayAttached(FallingGroundMusic, r->transform(), 1);
        else
            audio.PlayAt(FallingGroundMusic, T, 1);
    }
}

} // namespace Quarn::Airdrop
