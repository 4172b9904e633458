/*
 * Carries a structure from dragged preview to standing building and on to its destruction or
 * take-back. On every FlameUpdate-th frame an active building sorts its health into a damage band
 * and shows the effect for it, while hits, repairs and upgrades change CurHealth in between. Costs
 * and removal go through the BuildingManager and effects come from named pools. InitBuilding has
 * to run before a pooled copy is used again, because it clears the health, size, repair state and
 * effect references of the earlier life.
 */
#include "game/Building/Building.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Material.h"
#include "game/Building/BuildingWall.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Ui/RepairButton.h"
#include "game/Ui/ToolTipsUI.h"
#include "game/VFX/AutoCleanVFX.h"

#include <cmath>

namespace Quarn::Building {
namespace {

using Resource = Manager::ResourceManager::ResourceType;

Manager::BuildingManager* Manager() { return Manager::BuildingManager::_Instance; }

void Tip(const std::string& text) {
    if (Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance) tips->ShowWarningUi(text);
}

void Deactivate(const engine::Ref<VFX::AutoCleanVFX>& fx) {
    if (VFX::AutoCleanVFX* v = fx.Get()) v->gameObject().SetActive(false);
}

void Activate(const engine::Ref<VFX::AutoCleanVFX>& fx) {
    if (VFX::AutoCleanVFX* v = fx.Get()) v->gameObject().SetActive(true);
}

bool ActiveFx(const engine::Ref<VFX::AutoCleanVFX>& fx) {
    const VFX::AutoCleanVFX* v = fx.Get();
    return v && v->gameObject().activeSelf();
}

} // namespace

Building::Building() = default;
Building::~Building() = default;

void Building::Awake() {
    // The callback runs before the colliders are gathered, so colliders it adds to this object are
    // in the list too.
    if (OnCreated) OnCreated(*this);
    colliders.clear();
    for (engine::Collider* c : gameObject().GetComponentsInChildren<engine::Collider>(true)) colliders.emplace_back(c);
}

// Falls back to a shared empty level when there is no data or CurLevel is out of range, so callers
// can read the result without a check.
const BuildingLevel& Building::CurrentLevel() const {
    static const BuildingLevel none{};
    if (!CurBuildingData || CurLevel < 0 || CurLevel >= CurBuildingData->LevelCount()) return none;
    return CurBuildingData->buildingLevels[static_cast<size_t>(CurLevel)];
}

bool Building::OnUpdateFrame() const {
    // With FlameUpdate at 10 this holds on frames 10, 20, 30 and so on. Zero or less switches the
    // updates off and keeps a zero divisor away from fmod.
    return FlameUpdate > 0 && std::fmod(static_cast<double>(engine::Time::FrameCount()), FlameUpdate) == 0;
}

void Building::Update() { BuildingStep(); }

void Building::BuildingStep() {
    // A building that is not active, such as a preview being dragged, gets no damage band and no
    // effects.
    if (IsDead || !ActiveTower) return;
    if (!OnUpdateFrame()) return;
    UpdateStats();
    UpdateVFX();
}

void Building::ActiveBuilding() {
    ActiveTower = true;
    EnableCollider();
}

void Building::UnActiveBuilding() {
    ActiveTower = false;
    UnableCollider();
}

void Building::EnableCollider() {
    for (const auto& c : colliders)
        if (engine::Collider* col = c.Get()) col->SetEnabled(true);
}

void Building::UnableCollider() {
    for (const auto& c : colliders)
        if (engine::Collider* col = c.Get()) col->SetEnabled(false);
}

// With a level health of 1000, 500 is NormalDamage, 299 is SeriousDamage and 701 is Normal. The
// band from 30 to 70 percent includes both ends. A health of exactly 0 also falls through to
// Normal.
void Building::UpdateStats() {
    const float H = CurrentLevel().Health;
    const float C = CurHealth;
    if (0.3f * H <= C && C <= 0.7f * H)
        CurBuildingStats = BuildingStats::NormalDamage;
    else if (C > 0 && C < 0.3f * H)
        CurBuildingStats = BuildingStats::SeriousDamage;
    else
        CurBuildingStats = BuildingStats::Normal;
}

// Returns null when the pool manager, the pool or the effect component is missing. Without a
// parent the effect hangs under its pool, so it does not move with the building. The offset is
// added in world axes and does not turn with the building either.
VFX::AutoCleanVFX* Building::SpawnEffect(const std::string& poolName, engine::Transform* parent) const {
    const Manager::PoolManager* pools = Manager::PoolManager::Instace;
    engine::ObjectPool* pool = pools ? pools->GetPoolgByName(poolName) : nullptr;
    if (!pool) return nullptr;
    engine::GameObject* fx = pool->Spawn(transform().position() + VFXOffest, engine::Quaternion::Identity(),
                                         parent ? parent : &pool->transform());
    VFX::AutoCleanVFX* vfx = fx ? fx->GetComponent<VFX::AutoCleanVFX>() : nullptr;
    if (vfx) vfx->StartVFX(VFXScale, -1);
    return vfx;
}

void Building::UpdateVFX() {
    if (!buildingVFXDB) return;
    switch (CurBuildingStats) {
    case BuildingStats::NormalDamage:
        // A reference without an object spawns a new effect; one that is only hidden is switched
        // on again, so repeated updates do not pile up copies.
        if (!CurrentNormalDamageVFX)
            CurrentNormalDamageVFX = SpawnEffect(buildingVFXDB->NormalDamageEffect);
        else if (!ActiveFx(CurrentNormalDamageVFX))
            Activate(CurrentNormalDamageVFX);
        if (ActiveFx(CurrentSeriousDamageVFX)) Deactivate(CurrentSeriousDamageVFX);
        break;
    case BuildingStats::SeriousDamage:
        if (ActiveFx(CurrentNormalDamageVFX)) Deactivate(CurrentNormalDamageVFX);
        if (CurrentSeriousDamageVFX)
            Activate(CurrentSeriousDamageVFX);
        else
            CurrentSeriousDamageVFX = SpawnEffect(buildingVFXDB->SeriousDamageEffect);
        break;
    case BuildingStats::Normal:
        HideDamageEffects();
        break;
    }
}

void Building::HideDamageEffects() {
    Deactivate(CurrentNormalDamageVFX);
    Deactivate(CurrentSeriousDamageVFX);
}

// Takes its figures from CurLevel, which therefore has to be set before this call.
void Building::InitBuilding() {
    CurHealth = CurrentLevel().Health;
    IsDead = false;
    CurHealthReply = CurrentLevel().HealthReply;
    CurBuildingStats = BuildingStats::Normal;
    // A copy handed out again by its pool is a new building: its own size, not the one its upgrades
    // grew it to, and no repair left over from before it was destroyed or taken back (the repair ended
    // with the object, leaving its button pressed and shown over a building at full health).
    if (!baseScaleKnown_) {
        // The first call must come before any upgrade, because the scale found here is the one
        // every later call returns to.
        baseScale_ = transform().localScale();
        baseScaleKnown_ = true;
    }
    transform().SetLocalScale(baseScale_);
    Repairing = false;
    // The damage effects a take-back hid stand where the earlier copy stood (and their pool may have
    // handed them to another building since): the new building spawns its own when it is hit.
    CurrentNormalDamageVFX = nullptr;
    CurrentSeriousDamageVFX = nullptr;
    if (Ui::RepairButton* button = repairButton.Get()) button->IdlerAnimation();
    if (engine::GameObject* ui = RepairUI.Get()) ui->SetActive(false);
    ShowLevelModel();
    // This effect is not kept in a member, so HideDamageEffects does not touch it.
    if (buildingVFXDB) SpawnEffect(buildingVFXDB->BuildginEffect);
}

void Building::DmageBuilding(float DanageAmount) {
    // A strike that is not a number would leave the building unkillable.
    if (std::isnan(DanageAmount) || IsDead) return;
    // The lower bound stops health at 0: a hit of 80 on 50 health leaves 0, not -30.
    CurHealth = engine::Mathf::Clamp(CurHealth - DanageAmount, 0.0f, 10000000.0f);
    engine::GameObject* repairUi = RepairUI.Get();
    if (CurHealth < CurrentLevel().Health && OpenRepairUI && repairUi && !repairUi->activeSelf()) {
        // Looked up once, while the panel is still inactive, hence the search that includes
        // inactive children. CompleteRepair and InitBuilding use the button found here.
        if (!repairButton) repairButton = repairUi->GetComponentInChildren<Ui::RepairButton>(true);
        repairUi->SetActive(true);
    }
    if (CurHealth <= 0) BeDestory();
}

void Building::PlayBuildSound(const std::string& group) const {
    if (!group.empty()) scene().Service<engine::AudioManager>().PlayAt(group, transform().position(), 1);
}

void Building::BeDestory() {
    // Set first, so a further hit arriving during the calls below returns at once in DmageBuilding
    // instead of destroying the building twice.
    IsDead = true;
    Deactivate(CurrentNormalDamageVFX);
    CurrentNormalDamageVFX = nullptr;
    Deactivate(CurrentSeriousDamageVFX);
    CurrentSeriousDamageVFX = nullptr;

    if (VFX::AutoCleanVFX* placed = BuildingDestoryVFX.Get()) {
        // An effect placed on the building takes precedence over the pooled one. Its reference is
        // dropped afterwards, so if a pooled copy is destroyed again without a new one being set,
        // the pooled effect plays.
        placed->StartVFX(VFXScale, -1);
    } else if (buildingVFXDB) {
        const Manager::PoolManager* pools = Manager::PoolManager::Instace;
        engine::ObjectPool* parent = pools ? pools->BuildingDestoryVFXPool.Get() : nullptr;
        SpawnEffect(buildingVFXDB->DestoryEffect, parent ? &parent->transform() : nullptr);
    }
    BuildingDestoryVFX = nullptr;
    if (BuildSoundDb) PlayBuildSound(BuildSoundDb->DestorySound);
    if (Manager::BuildingManager* m = Manager())
        m->DestoryBuilding(*this);
    else
        gameObject().SetActive(false);
}

// Adds up the costs of level 0 to CurLevel and scales gold and wood by the return percentage,
// cutting off fractions: levels of 100 and 75 gold at 0.5 give 87. Power is kept in full. Repair
// also derives its wood cost from WoodValue, so a change here changes what repairs cost.
void Building::CalculateBuildingValue() {
    if (!CurBuildingData) return;
    const float p = CurBuildingData->RebackReturnPercentage;
    int gold = 0, wood = 0, power = 0;
    for (int i = 0; i <= CurLevel && i < CurBuildingData->LevelCount(); ++i) {
        const BuildingLevel& l = CurBuildingData->buildingLevels[static_cast<size_t>(i)];
        gold += l.Gold;
        wood += l.Wood;
        power += l.Power;
    }
    GoldValue = static_cast<int>(std::trunc(p * static_cast<float>(gold)));
    WoodValue = static_cast<int>(std::trunc(p * static_cast<float>(wood)));
    PowerValue = power;
}

bool Building::UpLevelBuilding() {
    if (IsDead || AtLastLevel()) return false;
    Manager::BuildingManager* m = Manager();
    // Asked for the next level before anything on the building changes, so a refusal leaves it as
    // it was.
    if (!m || !m->ConsumeResources(*CurBuildingData, CurLevel + 1)) {
        Tip("资源不足升级！");
        return false;
    }
    // Has to be read before CurLevel goes up, because CurrentLevel follows that index.
    const BuildingLevel before = CurrentLevel();
    ++CurLevel;
    const BuildingLevel& now = CurrentLevel();
    if (BuildSoundDb) PlayBuildSound(BuildSoundDb->UpLevelSound);
    CurHealth = now.Health;
    // The growth compounds: three upgrades give a factor of about 1.0303. Walls keep their size.
    // InitBuilding restores the original scale.
    if (!dynamic_cast<BuildingWall*>(this)) transform().SetLocalScale(transform().localScale() * 1.01f);
    CurHealthReply = now.HealthReply;
    m->UpLevelBuilding(*this);
    // The old output is withdrawn and the new one added, so going from 10 to 15 raises the total
    // by 5.
    if (before.ProducePower != 0) {
        m->Change(Resource::Power, static_cast<float>(-before.ProducePower));
        m->Change(Resource::Power, static_cast<float>(now.ProducePower));
    }
    if (before.ProduceHourse != 0) {
        m->Change(Resource::Population, static_cast<float>(-before.ProduceHourse));
        m->Change(Resource::Population, static_cast<float>(now.ProduceHourse));
    }
    m->Spend(Resource::Gold, static_cast<float>(now.Gold));
    m->Spend(Resource::Wood, static_cast<float>(now.Wood));
    m->Spend(Resource::Power, static_cast<float>(now.Power));
    // Health is full again, so the effects go now instead of waiting for the next update frame.
    HideDamageEffects();
    // Must follow the level increase, so that the value includes the level just bought.
    CalculateBuildingValue();
    ShowLevelModel();
    ++m->TallyOf(*CurBuildingData).upgraded;
    return true;
}

void Building::RepairBuilding() {
    if (!gameObject().activeInHierarchy()) return;
    // Repairing is read before the coroutine sets it, so a press while a repair is running is not
    // counted as another one.
    if (!Repairing && CurBuildingData)
        if (Manager::BuildingManager* m = Manager()) ++m->TallyOf(*CurBuildingData).repaired;
    StartCoroutine(Repair(this));
}

// The target, the health rate and the wood rate are fixed when the repair starts. With 1000 health
// and a RepairScale of 0.1 it restores 100 a second, so 500 missing health takes about five
// seconds. The cost is per second too: a WoodValue of 40 and a wood scale of 0.05 make 2 wood a
// second.
engine::Routine Building::Repair(Building* building) {
    building->Repairing = true;
    const float M = building->CurrentLevel().Health;
    const float R = M * building->RepairScale;
    float W = static_cast<float>(building->WoodValue) * building->RepairConsumeWoodScale;
    while (true) {
        // Tested before anything is spent, so a building already at full health ends here at no
        // cost. An upgrade during the repair refills the health and normally ends it here as well.
        if (building->CurHealth >= M) {
            building->Repairing = false;
            building->CompleteRepair();
            co_return;
        }
        const float dt = engine::Time::DeltaTime();
        building->CurHealth += R * dt;
        // A building whose wood value comes to nothing still pays 1.5 wood a second.
        if (W == 0) W = 1.5f;
        if (Manager::BuildingManager* m = Manager())
            m->Spend(Resource::Wood, W * dt);
        co_await engine::Wait::Frame();
    }
}

void Building::CompleteRepair() {
    // The last step of a repair can overshoot, so health is set to exactly the level's value.
    CurHealth = CurrentLevel().Health;
    if (Ui::RepairButton* button = repairButton.Get()) button->IdlerAnimation();
    if (engine::GameObject* ui = RepairUI.Get()) ui->SetActive(false);
}

void Building::StopRepair() {
    if (Ui::RepairButton* button = repairButton.Get()) button->IdlerAnimation();
}

void Building::ReBackBuilding() {
    Manager::BuildingManager* m = Manager();
    if (m) {
        // The manager can refuse, in which case the building stays as it is, with no effect or
        // sound.
        if (!m->RebackBuilding(*this)) return;
    } else {
        gameObject().SetActive(false);
    }
    if (buildingVFXDB) {
        const Manager::PoolManager* pools = Manager::PoolManager::Instace;
        engine::ObjectPool* parent = pools ? pools->BuildingDestoryVFXPool.Get() : nullptr;
        SpawnEffect(buildingVFXDB->RebackEffect, parent ? &parent->transform() : nullptr);
    }
    if (BuildSoundDb) PlayBuildSound(BuildSoundDb->ReBackSound);
    // From here on hits and update steps ignore the object until InitBuilding brings it back.
    IsDead = true;
    CurHealth = 0;
    HideDamageEffects();
}

void Building::OnPointerClick(engine::PointerEventData&) {
    if (IsPreBuilding) return;
    if (SwitchDetails) SwitchDetails(*this);
}

// The colliders are off for the length of the drag, so neither the ground ray nor the sphere test
// in PlaceAt can meet the preview itself.
void Building::OnBeginDrag(engine::PointerEventData&) {
    if (IsPreBuilding) UnActiveBuilding();
}

void Building::OnEndDrag(engine::PointerEventData&) {
    // Only the colliders come back; ActiveTower stays false, so a preview that was dropped still
    // runs no building steps.
    if (IsPreBuilding) EnableCollider();
}

void Building::OnDrag(engine::PointerEventData& e) {
    if (!IsPreBuilding) return;
    const std::optional<Verdict> verdict = PlacementProbe(*this, e.position, DragOffest, ra, hit);
    // Off the ground the preview stays where it was, and so does the last verdict the button shows.
    if (!verdict) return;
    if (*verdict == Verdict::Blocked) {
        if (HideConfirmBuildingButton) HideConfirmBuildingButton();
    } else {
        if (ShowConfirmBuildingButton) ShowConfirmBuildingButton();
    }
}

void Building::ShowLevelModel() {
    if (LevelModels.empty()) return;
    // The index is clamped at both ends: with three models, level 4 shows model 2 and a negative
    // level shows model 0. The empty check above keeps size() - 1 from wrapping round.
    const size_t shown = std::min(static_cast<size_t>(std::max(CurLevel, 0)), LevelModels.size() - 1);
    for (size_t i = 0; i < LevelModels.size(); ++i)
        for (const engine::Ref<engine::GameObject>& part : LevelModels[i])
            if (engine::GameObject* model = part.Get()) model->SetActive(i == shown);
}

// The building's own obstacle carves its footprint out of the navigation mesh while the building stands
// and goes when its object is deactivated; previews keep theirs disabled.
void Building::AddNavObstacle() {
    engine::NavObstacle* ob = GetComponent<engine::NavObstacle>();
    if (!ob) {
        ob = &gameObject().AddComponent<engine::NavObstacle>();
        ob->shape = engine::NavObstacleShape::Box;
        ob->size = NavHalfExtents * 2.0f;
        // Raised by half the height so the box stands on the object's origin: a half extent of 1.5
        // covers 0 to 3.
        ob->center = {0, NavHalfExtents.y, 0};
    }
    // An obstacle that is already on is refreshed; one that RemoveNavObstacle switched off is
    // switched on again.
    if (ob->enabled())
        ob->Refresh();
    else
        ob->SetEnabled(true);
}

void Building::RemoveNavObstacle() {
    // The component is disabled and not removed, so AddNavObstacle can use it again with its shape
    // and size.
    if (engine::NavObstacle* ob = GetComponent<engine::NavObstacle>()) ob->SetEnabled(false);
}

bool Building::HasNavObstacle() const {
    const engine::NavObstacle* ob = GetComponent<engine::NavObstacle>();
    return ob && ob->isActiveAndEnabled();
}

// Moves the preview, lets a wall snap to a neighbour, and only then tests for obstacles, because
// the sphere has to stand where the preview ends up. The move stays even when the verdict is
// Blocked.
Building::Verdict Building::PlaceAt(Building& P, engine::Vector3 groundPoint, engine::Vector3 O) {
    Manager::BuildingManager* m = Manager();
    engine::PhysicsWorld& physics = P.scene().Service<engine::PhysicsWorld>();
    P.transform().SetPosition(groundPoint + O);

    if (auto* wall = dynamic_cast<BuildingWall*>(&P); wall && m) {
        std::vector<engine::Collider*> near;
        physics.OverlapSphere(P.transform().position(), wall->AutoAlignRaidus, near, m->AutoAlignLayer,
                              engine::QueryTriggers::Collide);
        BuildingWall* other = nullptr;
        // The preview's own colliders are off while it is dragged; a probe by world point skips them too.
        for (engine::Collider* c : near) {
            // The collider may sit on a child of the wall, so the search climbs the parents. The
            // loop takes the first other wall in the list, which need not be the nearest.
            other = c->gameObject().GetComponentInParent<BuildingWall>(true);
            if (other && other != wall) break;
            // Without this reset, a last hit on the preview's own wall would be left in other and
            // the wall would snap to itself.
            other = nullptr;
        }
        if (other) wall->SnapTo(*other);
    }

    const float radius =
        P.CurBuildingData && P.CurBuildingData->LevelCount() > 0 ? P.CurBuildingData->buildingLevels[0].BuildingRadius : 0.0f;
    // The radius is that of level 0 whatever CurLevel is. Without a manager there is no obstacle
    // mask, and the spot counts as free.
    const bool blocked = m && physics.CheckSphere(P.transform().position(), radius, m->ObstaclesLayerMask,
                                                  engine::QueryTriggers::Ignore);
    if (m && m->ShowBuildingMaterial) {
        const engine::Color tint = blocked ? m->CantBuildingColor : m->CanBuildingColor;
        m->ShowBuildingMaterial->SetColor("_fColor", tint);
        // The renderer draws the base colour: the preview shows its verdict in the window too.
        m->ShowBuildingMaterial->SetColor(tint);
    }
    return blocked ? Verdict::Blocked : Verdict::Free;
}

// An empty result means that no verdict was reached, for want of a camera, a manager or ground
// within 1000 units along the ray; it is not the same as Blocked. In those cases the preview is
// not moved.
std::optional<Building::Verdict> Building::PlacementProbe(Building& P, engine::Vector2 S, engine::Vector3 O,
                                                          engine::Ray& ra, engine::RaycastHit& hit) {
    const engine::Camera* camera = engine::Camera::Main();
    const Manager::BuildingManager* m = Manager();
    if (!camera || !m) return std::nullopt;
    ra = camera->ScreenPointToRay(S);
    if (!P.scene().Service<engine::PhysicsWorld>().Raycast(ra.origin, ra.direction, hit, 1000, m->GroundLayerMask))
        return std::nullopt;
    return PlaceAt(P, hit.point, O);
}

} // namespace Quarn::Building
