/*
 * Runs a ground pickup from its roll to its collection or timed removal. Start prepares the
 * trigger sphere and rolls the first item; when a pooled copy is enabled again, OnEnable rolls
 * anew through InitLoot. Colliders with a listed tag set IsActive and CurActive and raise the
 * events, while PickUpBy does the collecting, with sound, effect and stock change. Each roll draws
 * a number from the summed weights, and EntryFor maps it to an entry.
 */
#include "game/Loots/TDLoot.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/ItemDB.h"
#include "game/Manager/PoolManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Ui/ResourceUiManager.h"
#include "game/VFX/AutoCleanVFX.h"

#include <optional>

namespace Quarn::Loots {

void TDLoot::Start() {
    if (!sphereCollider) sphereCollider = GetComponent<engine::SphereCollider>();
    if (engine::SphereCollider* sphere = sphereCollider.Get()) {
        sphere->SetIsTrigger(true);
        sphere->SetRadius(PickUpRadius);
    }
    RandomItem();
    StartAutoClean();
    // Set last, so an OnEnable that comes before the first Start does nothing and the first roll
    // is left to Start.
    started_ = true;
}

// A pickup taken again from its pool starts only once in its life; without a fresh roll and a fresh
// clean-up wait it would lie there for ever holding the item it had last time.
void TDLoot::OnEnable() {
    if (started_) InitLoot();
}

void TDLoot::InitLoot() {
    if (!gameObject().activeSelf()) {
        gameObject().SetActive(true);
        return; // becoming active comes back here through OnEnable
    }
    IsActive = false;
    CurActive = nullptr;
    StartAutoClean();
    RandomItem();
}

void TDLoot::StartAutoClean() {
    // A wait left from an earlier use could otherwise hide the renewed pickup too soon.
    StopCoroutine("AutoClean");
    if (OpenAutoClean) StartCoroutine(AutoClean(), "AutoClean");
}

int TDLoot::WeightSum() const {
    int sum = 0;
    for (const RanodmPickupItem& e : pickupItems)
        sum += e.weight;
    return sum;
}

// Windows share their end points and the earlier entry wins the shared number, so the first entry
// covers one number more than its weight.
int TDLoot::EntryFor(int r) const {
    int b = 0;
    for (size_t i = 0; i < pickupItems.size(); ++i) {
        const int w = pickupItems[i].weight;
        // With weights 3 and 2, draws 0 to 3 give entry 0, and 4 and 5 give entry 1; a 6 would
        // give -1.
        if (b <= r && r <= b + w) return static_cast<int>(i);
        b += w;
    }
    return -1;
}

void TDLoot::RandomItem() {
    const int r = engine::Random::Range(0, WeightSum() + 1);
    const int i = EntryFor(r);
    // With an empty list nothing matches, and the pickup keeps the item it held.
    if (i < 0) return;
    const RanodmPickupItem& e = pickupItems[static_cast<size_t>(i)];
    const float amount = engine::Random::Range(e.Amount.x, e.Amount.y);
    // The cast drops the fraction, so a draw of 2.7 gives an amount of 2.
    CurPickupItem = LootItem(e.itemDB, static_cast<int>(amount));
}

const Item::ItemDB* TDLoot::GetRandomItem() const {
    const int i = EntryFor(engine::Random::Range(0, WeightSum() + 1));
    return i < 0 ? nullptr : pickupItems[static_cast<size_t>(i)].itemDB;
}

bool TDLoot::CheckTag(std::string_view Tag) const {
    for (const std::string& t : Tags)
        if (t == Tag) return true;
    return false;
}

void TDLoot::OnTriggerEnter(engine::Collider& other) {
    if (!CheckTag(other.gameObject().tag())) return;
    CurActive = &other.gameObject();
    TrigetObj = &other.gameObject();
    IsActive = true;
    // Raised after the fields are set, so listeners already see the new collector.
    PickEvent.Invoke();
}

// Forgets the collector in CurActive; TrigetObj goes on pointing to the last one that entered.
void TDLoot::OnTriggerExit(engine::Collider& other) {
    if (!CheckTag(other.gameObject().tag())) return;
    CurActive = nullptr;
    IsActive = false;
    LeaveEvent.Invoke();
}

void TDLoot::PickUpBy() {
    const engine::Vector3 at = transform().position();
    scene().Service<engine::AudioManager>().PlayAt(PickLootSound, at, 1);
    gameObject().SetActive(false);

    if (const Manager::PoolManager* pools = Manager::PoolManager::Instace)
        if (engine::ObjectPool* pool = pools->GetPoolgByName(EffectPoolName))
            if (engine::GameObject* fx =
                    pool->Spawn(at + EffectOffest, engine::Quaternion::Identity(), &pool->transform()))
                if (auto* vfx = fx->GetComponent<VFX::AutoCleanVFX>()) vfx->StartVFX(EffectScale, -1);

    const Item::ItemDB* record = CurPickupItem.itemDB;
    if (!record) return;
    std::optional<Manager::ResourceManager::ResourceType> type;
    if (record->ItemName == "金币") type = Manager::ResourceManager::ResourceType::Gold;
    if (record->ItemName == "木材") type = Manager::ResourceManager::ResourceType::Wood;
    // Only gold and wood, matched by item name, go on to the label and the stocks; for another
    // item the pickup has still vanished with its sound and effect.
    if (!type) return;

    if (Ui::ResourceUiManager* labels = Ui::ResourceUiManager::Instance) {
        std::string text = "+";
        text += std::to_string(CurPickupItem.ItemAmount);
        labels->CreateTDText(at, text, *type);
    }
    if (Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance)
        stocks->ChangeResource(*type, static_cast<float>(CurPickupItem.ItemAmount));
}

void TDLoot::HideCollectorPanel() const {
    if (engine::GameObject* collector = CurActive.Get())
        if (auto* shooter = collector->GetComponentInParent<Controller::TDCharacterShooter>(true))
            shooter->HideChangeUi();
}

engine::Routine TDLoot::AutoClean() {
    co_await engine::Wait::Seconds(AutoClearTime);
    // Closes the exchange panel for a collector still standing inside, since the pickup is about
    // to go.
    if (IsActive) HideCollectorPanel();
    gameObject().SetActive(false);
}

bool TDLoot::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "PickUpBy") {
        PickUpBy();
        return true;
    }
    if (name == "InitLoot") {
        InitLoot();
        return true;
    }
    return false;
}

} // namespace Quarn::Loots
