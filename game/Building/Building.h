#pragma once
// A structure the player builds: its level and health, the damage effects of its health band, damage
// from enemies, destruction at zero health, upgrades, repair for wood over time and take-back for a
// partial refund. A copy with IsPreBuilding set serves as the placement preview.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvents.h"
#include "game/Building/BuildingLevelDB.h"
#include "game/Building/BuildingStats.h"
#include "game/Sound/SoundDB.h"
#include "game/VFX/BuildingVFXDB.h"

#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Collider;
}
namespace Quarn::VFX {
class AutoCleanVFX;
}
namespace Quarn::Ui {
class RepairButton;
}

namespace Quarn::Building {

class Building : public engine::Component,
                 public engine::IPointerClickHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
public:
    Building();
    ~Building() override;

    const BuildingLevelDB* CurBuildingData = nullptr;
    float CurHealth = 0;
    float CurHealthReply = 0;
    int CurLevel = 0;
    std::vector<engine::Ref<engine::Collider>> colliders;
    // Live: runs its per-frame work, towers shoot, doors open.
    bool ActiveTower = false;
    BuildingStats CurBuildingStats = BuildingStats::Normal;
    bool IsDead = false;
    bool IsPreBuilding = false;
    engine::Vector3 InitEuler;
    engine::Vector3 VFXOffest;
    float VFXScale = 1;
    int GoldValue = 0, WoodValue = 0, PowerValue = 0;
    const VFX::BuildingVFXDB* buildingVFXDB = nullptr;
    float FlameUpdate = 60;
    engine::Ref<engine::GameObject> RepairUI;
    bool OpenRepairUI = false;
    float RepairScale = 0.05f;
    float RepairConsumeWoodScale = 0.05f;
    engine::Ref<VFX::AutoCleanVFX> CurrentNormalDamageVFX, CurrentSeriousDamageVFX;
    engine::Ref<VFX::AutoCleanVFX> BuildingDestoryVFX;
    const Sound::SoundDB* BuildSoundDb = nullptr;
    engine::Vector3 DragOffest;
    bool HaveRepairUi = false;
    engine::Ref<Ui::RepairButton> repairButton;
    bool Repairing = false;

    // The parts shown at each level (entry i for level i; the last entry for higher levels). Empty for
    // kinds that show their levels otherwise.
    std::vector<std::vector<engine::Ref<engine::GameObject>>> LevelModels;
    // Half size of the footprint carved out of the navigation mesh while the building stands.
    engine::Vector3 NavHalfExtents{1, 1, 1};

    virtual void InitBuilding();
    void ActiveBuilding();
    void UnActiveBuilding();
    void EnableCollider();
    void UnableCollider();
    void UpdateStats();
    void UpdateVFX();
    virtual void DmageBuilding(float DanageAmount);
    virtual void BeDestory();
    virtual void CalculateBuildingValue();
    virtual bool UpLevelBuilding();
    void RepairBuilding();
    void CompleteRepair();
    void StopRepair();
    virtual void ReBackBuilding();

    void OnPointerClick(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // The record of CurLevel; an empty level for a building without data or with a level out of range, so
    // that no call on such a building reads past its data.
    const BuildingLevel& CurrentLevel() const;
    bool AtLastLevel() const { return !CurBuildingData || CurLevel + 1 >= CurBuildingData->LevelCount(); }
    // Shows the level model of CurLevel and hides the others.
    void ShowLevelModel();
    // Carves the footprint out of the navigation mesh (the object's NavObstacle, added on first use and
    // disabled on previews); it comes out again when the object goes inactive.
    void AddNavObstacle();
    void RemoveNavObstacle();
    bool HasNavObstacle() const;

    // The result of one placement probe.
    enum class Verdict { Free, Blocked };
    // Runs the placement probe for preview `P` at screen position `S` with offset `O`. Empty when the
    // ray missed the ground: the preview did not move and the tint is unchanged.
    static std::optional<Verdict> PlacementProbe(Building& P, engine::Vector2 S, engine::Vector3 O,
                                                 engine::Ray& ra, engine::RaycastHit& hit);
    // The probe at a world point instead of a screen position (the bot and tests place by world point).
    static Verdict PlaceAt(Building& P, engine::Vector3 groundPoint, engine::Vector3 O);

    // The selection hub installs these: a tap on a real building, and the confirm button's visibility
    // while a preview is dragged.
    static inline std::function<void(Building&)> SwitchDetails;
    static inline std::function<void()> ShowConfirmBuildingButton;
    static inline std::function<void()> HideConfirmBuildingButton;
    // Called when a building object (a real one or a preview) wakes for the first time: the building
    // screens hang the floating repair button on it.
    static inline std::function<void(Building&)> OnCreated;

protected:
    void Awake() override;
    void Update() override;

    // The per-frame step of every building: health band and effects every FlameUpdate frames.
    void BuildingStep();
    bool OnUpdateFrame() const;
    // Spawns an effect from the pool named `pool` at the building under `parent` (the pool's own object
    // when null); null when there is no such pool.
    VFX::AutoCleanVFX* SpawnEffect(const std::string& pool, engine::Transform* parent = nullptr) const;
    void PlayBuildSound(const std::string& group) const;
    void HideDamageEffects();

private:
    engine::Routine Repair(Building* building);

    engine::Ray ra;
    engine::RaycastHit hit;
    // The object's own scale, before any upgrade grew it.
    engine::Vector3 baseScale_;
    bool baseScaleKnown_ = false;
};

} // namespace Quarn::Building
