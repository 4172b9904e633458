/*
 * Turns a level's base description in JSON into building templates, object pools, catalogue
 * entries, resource nodes and starting buildings. BuildBase sets the order: templates and pools,
 * then the kinds that refer to them, then the records that must match those kinds, then nodes,
 * standing buildings and the player's gatherer. Each kind is parsed once into a shared KindSpec,
 * which its template reads whenever it builds an object. Errors are raised at the JSON node at
 * fault and end the load. The scene's BuildingCatalogue is the shared state through which later
 * steps find the kinds.
 */
#include "game/Level/BaseBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/Ai/Creatures.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Building/BuildingData.h"
#include "game/Building/BuildingWall.h"
#include "game/Building/ContinueUpLevelBuilding.h"
#include "game/Building/DoorAutoOpen.h"
#include "game/Building/GroceryStorLevel1DB.h"
#include "game/Building/GroceryStoreBuilding.h"
#include "game/Building/LaserTowerBuilding.h"
#include "game/Building/MedicalBuildings.h"
#include "game/Building/MedicalStationDB.h"
#include "game/Building/RecruitBuilding.h"
#include "game/Building/RecruitBuildingDB.h"
#include "game/Building/ResourceBuilding.h"
#include "game/Building/TowerBuilding.h"
#include "game/Building/TowerBuildingDB.h"
#include "game/Level/TemplateKinds.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Resource/CharacterGather.h"
#include "game/Resource/GatherResource.h"
#include "game/Spawn/LevelWaves.h"

#include <algorithm>
#include <set>

namespace Quarn::Level {
namespace {

using Building::BuildingLevel;
using Building::BuildingLevelDB;

// Catches misspelt optional members, which would otherwise silently take their defaults. A member
// that a reader starts to use must also join the list it passes here, or content using it is
// refused.
void RejectUnknown(const engine::JsonNode& node, std::initializer_list<std::string_view> allowed) {
    if (!node.IsObject()) node.Fail("expected an object");
    for (const auto& [key, value] : node.Members())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            value.Fail("unknown member \"" + key + "\"");
}

// Joins the named layers into one mask. An unknown name fails at its own list element, since a
// mask that lacks a layer gives no error of its own.
engine::LayerMask MaskOf(const engine::JsonNode& names) {
    engine::LayerMask mask;
    for (const engine::JsonNode& n : names.Elements()) {
        const int layer = engine::Layers::NameToLayer(n.AsString());
        if (layer < 0) n.Fail("no layer is named \"" + n.AsString() + "\"");
        mask = mask | engine::LayerMask::Of(layer);
    }
    return mask;
}

// An empty name means no pool and passes. Any other name must already be known to the PoolManager,
// so pools have to be loaded before the content that names them; with no PoolManager every
// non-empty name fails.
void RequirePool(const engine::JsonNode& name) {
    const std::string pool = name.AsString();
    if (pool.empty()) return;
    const Manager::PoolManager* pools = Manager::PoolManager::Instace;
    if (!pools || !pools->GetPoolgByName(pool)) name.Fail("no pool is named \"" + pool + "\"");
}

// A missing member and an empty one both come back as an empty string, so callers test empty() to
// learn whether a pool was given.
std::string PoolField(const engine::JsonNode& j, std::string_view key) {
    if (!j.Has(key)) return "";
    RequirePool(j[key]);
    return j.String(key);
}

// The classes a kind file can ask for.
enum class Class { Building, Wall, ContinueWall, Tower, LaserTower, Medical, Resource, Store, Recruit };
// ReadKind casts the position in this list to Class, so the order must match the enum:
// "ContinueWall" stands at position 2, and so does Class::ContinueWall. A new class needs the same
// place in both.
const std::vector<std::string_view> kClassNames = {"Building", "Wall",     "ContinueWall", "Tower",  "LaserTower",
                                                   "Medical",  "Resource", "Store",        "Recruit"};

// Laser towers count as towers: they read the same settings, combat values and data type, and add
// beams on top.
bool IsTower(Class c) { return c == Class::Tower || c == Class::LaserTower; }
bool IsWall(Class c) { return c == Class::Wall || c == Class::ContinueWall; }

// Everything a kind file says beyond its data: how its template is built.
struct KindSpec {
    std::string name;
    Class cls = Class::Building;
    int layer = 0;
    // Sizes the collider and the nav obstacle, and supplies the default wall ends and turret
    // height.
    engine::Vector3 footprint{2, 2, 2};
    // Owned by the catalogue, as are the sounds; the spec only points at them.
    const VFX::BuildingVFXDB* effects = nullptr;
    const Sound::SoundDB* sounds = nullptr;
    engine::Vector3 VFXOffest, DragOffest;
    float VFXScale = 1, FlameUpdate = 60, RepairScale = 0.05f, RepairConsumeWoodScale = 0.05f;
    bool OpenRepairUI = false;
    // Both have one entry per level, at the same index as data->buildingLevels. A level without a
    // turret has an empty turret entry.
    std::vector<std::vector<Ai::CreaturePart>> levelModels, levelTurrets;
    // Towers.
    engine::LayerMask EnemyLayer;
    // turretAt is measured from the building's origin, but muzzle from the turret.
    engine::Vector3 LookAtOffest, turretAt, muzzle;
    Ai::TargetCheckMode checkMode = Ai::TargetCheckMode::Closer;
    std::string AttackAnimationName, FireSound;
    std::shared_ptr<const engine::AnimatorController> towerAnimator;
    // Laser towers.
    engine::Color beamColor = engine::Color::Red();
    float beamWidth = 0.12f;
    std::vector<Ai::CreaturePart> glow;
    // Walls.
    engine::Vector3 LeftPointer{-1, 0, 0}, RightPointer{1, 0, 0};
    float AutoAlignRaidus = 3;
    // Gates.
    bool door = false;
    engine::Vector3 doorAt, doorSize{2, 2, 1};
    std::string OpenBool = "Open";
    std::shared_ptr<const engine::AnimatorController> doorAnimator;
    std::vector<Ai::CreaturePart> doorModel;
    // Medical.
    float SecondRecoveryPer = 0.05f, RecoveryRadius = 6;
    engine::LayerMask RecoveryLayer;
    // Store: its rates, the record of its first level.
    std::shared_ptr<Building::GroceryStorLevel1DB> store;
    // Its concrete type follows cls, which the casts in ReadKind rely on. Buildings hold only a
    // raw pointer to it, so the spec and the catalogue keep it alive.
    std::shared_ptr<BuildingLevelDB> data;
};

// Reads one level. The level is returned, while its body, turret and combat values go out through
// the parameters. `tower` is written only for the tower classes and must not be null for them.
BuildingLevel ReadLevel(const engine::JsonNode& j, Class cls, std::vector<Ai::CreaturePart>& model,
                        std::vector<Ai::CreaturePart>& turret, Building::TowerBuildingLevel* tower) {
    RejectUnknown(j, {"BuildingName", "BuildingDescribe", "BuildingIcon", "Health", "OpenHealthReply",
                      "HealthReply", "PoolName", "BuildingTime", "BuildingRadius", "Gold", "Wood", "Power",
                      "ProduceGold", "ProduceWood", "ProduceHourse", "ProducePower", "model", "turret", "tower",
                      "recruit"});
    BuildingLevel l;
    l.BuildingName = j.String("BuildingName");
    l.BuildingDescribe = j.String("BuildingDescribe", "");
    l.BuildingIcon = j.String("BuildingIcon", "");
    l.Health = j.Float("Health", 1, 1e7f);
    l.OpenHealthReply = j.Bool("OpenHealthReply", false);
    l.HealthReply = j.FloatOr("HealthReply", 0, 0, 1e7f);
    // Stays empty when not given; ReadKind then makes up a name from the kind's name and the level
    // number.
    l.PoolName = j.String("PoolName", "");
    l.BuildingTime = j.FloatOr("BuildingTime", 0, 0, 3600);
    l.BuildingRadius = j.FloatOr("BuildingRadius", 1, 0, 100);
    l.Gold = j.IntOr("Gold", 0, 0, 1000000);
    l.Wood = j.IntOr("Wood", 0, 0, 100000);
    l.Power = j.IntOr("Power", 0, 0, 100000);
    l.ProduceGold = j.IntOr("ProduceGold", 0, 0, 100000);
    l.ProduceWood = j.IntOr("ProduceWood", 0, 0, 100000);
    l.ProduceHourse = j.IntOr("ProduceHourse", 0, 0, 100);
    l.ProducePower = j.IntOr("ProducePower", 0, 0, 100000);
    model = Ai::ReadCreatureModel(j["model"]);
    // A turret is optional even on a tower; the list then stays empty and that level gets no
    // turret model.
    if (j.Has("turret")) {
        if (!IsTower(cls)) j["turret"].Fail("only towers have a turret");
        turret = Ai::ReadCreatureModel(j["turret"]);
    }
    if (IsTower(cls)) {
        const engine::JsonNode t = j["tower"];
        RejectUnknown(t, {"Attack", "AttackCD", "AttackRange", "AttackDamageRange", "RangeAttackPercentage",
                          "ProjectilesName", "FireVFXName"});
        tower->Attack = t.Float("Attack", 0, 1e6f);
        tower->AttackCD = t.Float("AttackCD", 0, 3600);
        // The range above lets 0 through, so 0 needs its own check. The negated test also refuses
        // NaN, which compares false with everything.
        if (!(tower->AttackCD > 0)) t["AttackCD"].Fail("expected a cool-down above 0 seconds");
        tower->AttackRange = t.Float("AttackRange", 0.1f, 500);
        tower->AttackDamageRange = t.FloatOr("AttackDamageRange", 0, 0, 100);
        tower->RangeAttackPercentage = t.FloatOr("RangeAttackPercentage", 1, 0, 10);
        tower->ProjectilesName = PoolField(t, "ProjectilesName");
        tower->FireVFXName = PoolField(t, "FireVFXName");
        // Only the plain tower must have a projectile pool; a laser tower may leave it out.
        if (cls == Class::Tower && tower->ProjectilesName.empty())
            t.Fail("a tower level needs \"ProjectilesName\": the pool of its projectile");
    } else if (j.Has("tower")) {
        j["tower"].Fail("only towers have combat values");
    }
    return l;
}

// Each set is allocated on its own and owned by the catalogue, so the returned pointer stays valid
// while effectSets grows with later kinds.
VFX::BuildingVFXDB* ReadEffects(Building::BuildingCatalogue& catalogue, const engine::JsonNode& j) {
    RejectUnknown(j, {"RebackEffect", "UplevelEffect", "RepairEffect", "NormalDamageEffect", "SeriousDamageEffect",
                      "DestoryEffect", "BuildginEffect"});
    auto fx = std::make_unique<VFX::BuildingVFXDB>();
    fx->RebackEffect = PoolField(j, "RebackEffect");
    fx->UplevelEffect = PoolField(j, "UplevelEffect");
    fx->RepairEffect = PoolField(j, "RepairEffect");
    fx->NormalDamageEffect = PoolField(j, "NormalDamageEffect");
    fx->SeriousDamageEffect = PoolField(j, "SeriousDamageEffect");
    fx->DestoryEffect = PoolField(j, "DestoryEffect");
    fx->BuildginEffect = PoolField(j, "BuildginEffect");
    catalogue.effectSets.push_back(std::move(fx));
    return catalogue.effectSets.back().get();
}

// Parses one kind and checks it as a whole, without creating scene objects. Settings that belong
// to another class are refused rather than ignored. Effects and sounds enter the catalogue at
// once, but the kind itself is listed by LoadBuildingKind, after its pools exist.
std::shared_ptr<KindSpec> ReadKind(engine::Scene& scene, const engine::JsonNode& j) {
    RejectUnknown(j, {"name",  "page",   "class",   "BuildingID", "ClampNumber", "Rotate", "RebackReturnPercentage",
                      "isContinueUpLevelBuilding", "PoolName", "capacity", "layer", "footprint", "effects", "sounds",
                      "VFXOffest", "VFXScale", "FlameUpdate", "OpenRepairUI", "RepairScale", "RepairConsumeWoodScale",
                      "DragOffest", "levels", "tower", "laser", "wall", "door", "medical", "store", "recruit"});
    auto spec = std::make_shared<KindSpec>();
    KindSpec& s = *spec;
    Building::BuildingCatalogue& catalogue = scene.Service<Building::BuildingCatalogue>();
    s.name = j.String("name");
    if (s.name.empty()) j["name"].Fail("a building kind needs a name");
    // Records, prerequisites and standing buildings all find a kind by this name, so it must be
    // unique.
    if (catalogue.Find(s.name)) j["name"].Fail("another building kind is named \"" + s.name + "\"");
    s.cls = static_cast<Class>(j["class"].AsChoice(kClassNames));

    // The type is chosen before any field is read, because the later casts to tower, recruit and
    // medical data depend on it. Walls, stores, resource buildings and plain buildings use the
    // common type.
    std::shared_ptr<BuildingLevelDB> data;
    if (IsTower(s.cls))
        data = std::make_shared<Building::TowerBuildingDB>();
    else if (s.cls == Class::Medical)
        data = std::make_shared<Building::MedicalStationDB>();
    else if (s.cls == Class::Recruit)
        data = std::make_shared<Building::RecruitBuildingDB>();
    else
        data = std::make_shared<BuildingLevelDB>();
    data->BuildingID = j.Int("BuildingID", 1, 1000000);
    // BuildBase maps each BuildingID to one kind name, so two kinds with the same ID could not
    // both be kept there.
    for (const Building::BuildingCatalogue::Kind& k : catalogue.kinds)
        if (k.data->BuildingID == data->BuildingID)
            j["BuildingID"].Fail("the kind \"" + k.name + "\" already has BuildingID " +
                                 std::to_string(data->BuildingID));
    data->ClampNumber = j.IntOr("ClampNumber", -1, -1, 1000000);
    data->Rotate = j.Vec3Or("Rotate", {});
    data->RebackReturnPercentage = j.FloatOr("RebackReturnPercentage", 0.5f, 0, 1);
    // Unless the content says otherwise, this is true for a ContinueWall and false for every other
    // class.
    data->isContinueUpLevelBuilding = j.Bool("isContinueUpLevelBuilding", s.cls == Class::ContinueWall);
    data->PoolName = j.String("PoolName", "");
    const int layer = engine::Layers::NameToLayer(j.String("layer", "PlayerBuilding"));
    // The default layer can be missing as well. There is then no "layer" member to blame, so the
    // error points at the whole kind.
    if (layer < 0) (j.Has("layer") ? j["layer"] : j).Fail("no layer is named \"" + j.String("layer", "PlayerBuilding") + "\"");
    s.layer = layer;
    s.footprint = j.Vec3Or("footprint", s.footprint);
    if (!(s.footprint.x > 0 && s.footprint.y > 0 && s.footprint.z > 0))
        j["footprint"].Fail("expected a size above 0 on every axis");
    if (j.Has("effects")) s.effects = ReadEffects(catalogue, j["effects"]);
    if (j.Has("sounds")) {
        catalogue.soundSets.push_back(std::make_unique<Sound::SoundDB>(Sound::SoundDB::FromJson(j["sounds"])));
        s.sounds = catalogue.soundSets.back().get();
    }
    s.VFXOffest = j.Vec3Or("VFXOffest", {});
    s.VFXScale = j.FloatOr("VFXScale", 1, 0.01f, 100);
    s.FlameUpdate = j.FloatOr("FlameUpdate", 60, 1, 100000);
    s.OpenRepairUI = j.Bool("OpenRepairUI", false);
    s.RepairScale = j.FloatOr("RepairScale", 0.05f, 0, 10);
    s.RepairConsumeWoodScale = j.FloatOr("RepairConsumeWoodScale", 0.05f, 0, 10);
    s.DragOffest = j.Vec3Or("DragOffest", {});

    const engine::JsonNode levels = j["levels"];
    if (!levels.IsArray() || levels.Size() == 0) levels.Fail("a building kind needs at least one level");
    // Null unless the kind is a tower, so it also serves as the test for storing combat values.
    auto* tower = dynamic_cast<Building::TowerBuildingDB*>(data.get());
    for (const engine::JsonNode& l : levels.Elements()) {
        std::vector<Ai::CreaturePart> model, turret;
        Building::TowerBuildingLevel combat;
        BuildingLevel level = ReadLevel(l, s.cls, model, turret, &combat);
        // The level is not in the list yet, so size() is its own number. A kind named "Gate" with
        // three levels and no pool names gets "GatePreview", "GateLevel1" and "GateLevel2".
        if (level.PoolName.empty())
            level.PoolName = data->buildingLevels.empty() ? s.name + "Preview"
                                                          : s.name + "Level" + std::to_string(data->buildingLevels.size());
        if (auto* recruit = dynamic_cast<Building::RecruitBuildingDB*>(data.get())) {
            const engine::JsonNode r = l["recruit"];
            RejectUnknown(r, {"HireGold", "MaxHired"});
            // Added once per level, so recruitLevels and buildingLevels share an index.
            recruit->recruitLevels.push_back({r.Int("HireGold", 0, 1000000), r.Int("MaxHired", 1, 50)});
        } else if (l.Has("recruit")) {
            l["recruit"].Fail("only recruit buildings hire");
        }
        // These lists grow together, so that one index finds a level, its body, its turret and, on
        // towers, its combat values. BuildKind counts on this when it walks them side by side.
        data->buildingLevels.push_back(std::move(level));
        s.levelModels.push_back(std::move(model));
        s.levelTurrets.push_back(std::move(turret));
        if (tower) tower->towerBuildingLevels.push_back(combat);
    }

    if (IsTower(s.cls)) {
        const engine::JsonNode t = j["tower"];
        RejectUnknown(t, {"EnemyLayer", "LookAtOffest", "targetCheckMode", "AttackAnimationName", "FireSound",
                          "turretAt", "muzzle", "animator"});
        s.EnemyLayer = MaskOf(t["EnemyLayer"]);
        s.LookAtOffest = t.Vec3Or("LookAtOffest", {0, 0.8f, 0});
        if (t.Has("targetCheckMode"))
            s.checkMode = static_cast<Ai::TargetCheckMode>(t["targetCheckMode"].AsChoice({"Closer", "Random"}));
        s.AttackAnimationName = t.String("AttackAnimationName", "");
        s.FireSound = t.String("FireSound", "");
        // By default the turret sits on top of the footprint: a height of 3 gives {0, 3, 0}.
        s.turretAt = t.Vec3Or("turretAt", {0, s.footprint.y, 0});
        if (!t.Has("muzzle")) t.Fail("a tower needs \"muzzle\": where its shots leave the turret");
        s.muzzle = t.Vec3("muzzle");
        if (t.Has("animator")) s.towerAnimator = engine::AnimatorController::LoadContent(t.String("animator"));
    } else if (j.Has("tower")) {
        j["tower"].Fail("only towers have tower settings");
    }
    if (s.cls == Class::LaserTower) {
        const engine::JsonNode l = j["laser"];
        // Members left out keep the defaults from KindSpec, so an empty "laser" object gives red
        // beams 0.12 wide without a glow.
        RejectUnknown(l, {"beamColor", "beamWidth", "glow"});
        s.beamColor = l.ColorOr("beamColor", s.beamColor);
        s.beamWidth = l.FloatOr("beamWidth", s.beamWidth, 0.01f, 2);
        if (l.Has("glow")) s.glow = Ai::ReadCreatureModel(l["glow"]);
    } else if (j.Has("laser")) {
        j["laser"].Fail("only laser towers have beams");
    }
    if (IsWall(s.cls) && j.Has("wall")) {
        const engine::JsonNode w = j["wall"];
        RejectUnknown(w, {"LeftPointer", "RightPointer", "AutoAlignRaidus"});
        // The ends default to half the width on either side of the origin: a footprint 4 wide puts
        // them at x = -2 and x = 2. A wall with no "wall" member gets the same ends from the next
        // branch.
        s.LeftPointer = w.Vec3Or("LeftPointer", {-s.footprint.x / 2, 0, 0});
        s.RightPointer = w.Vec3Or("RightPointer", {s.footprint.x / 2, 0, 0});
        s.AutoAlignRaidus = w.FloatOr("AutoAlignRaidus", 3, 0, 50);
    } else if (IsWall(s.cls)) {
        s.LeftPointer = {-s.footprint.x / 2, 0, 0};
        s.RightPointer = {s.footprint.x / 2, 0, 0};
    } else if (j.Has("wall")) {
        j["wall"].Fail("only walls have end markers");
    }
    // Unlike the other blocks this one has no class check, so a building of any class can have a
    // door.
    if (j.Has("door")) {
        const engine::JsonNode d = j["door"];
        RejectUnknown(d, {"at", "size", "OpenBool", "animator", "model"});
        s.door = true;
        s.doorAt = d.Vec3Or("at", {});
        s.doorSize = d.Vec3Or("size", s.doorSize);
        s.OpenBool = d.String("OpenBool", "Open");
        s.doorAnimator = engine::AnimatorController::LoadContent(d.String("animator"));
        // DoorAutoOpen is handed this name together with the animator, so a controller without
        // such a parameter is refused while loading.
        if (s.doorAnimator->FindParameter(s.OpenBool) < 0)
            d["animator"].Fail("the controller has no bool \"" + s.OpenBool + "\"");
        s.doorModel = Ai::ReadCreatureModel(d["model"]);
    }
    if (s.cls == Class::Medical) {
        const engine::JsonNode m = j["medical"];
        RejectUnknown(m, {"SecondRecoveryPer", "RecoveryRadius", "RecoveryLayer", "TreatmentPercentage"});
        s.SecondRecoveryPer = m.Float("SecondRecoveryPer", 0, 10);
        s.RecoveryRadius = m.Float("RecoveryRadius", 0, 100);
        s.RecoveryLayer = MaskOf(m["RecoveryLayer"]);
        // Belongs to the shared data, not to the spec. The static_cast holds because a
        // MedicalStationDB was created above for exactly this class.
        static_cast<Building::MedicalStationDB&>(*data).TreatmentPercentage =
            m.FloatOr("TreatmentPercentage", 0, 0, 10);
    } else if (j.Has("medical")) {
        j["medical"].Fail("only medical stations heal");
    }
    if (s.cls == Class::Store) {
        const engine::JsonNode st = j["store"];
        RejectUnknown(st, {"WoodExchange", "GoldExchange"});
        s.store = std::make_shared<Building::GroceryStorLevel1DB>();
        s.store->WoodExchange = st["WoodExchange"].AsVector2();
        s.store->GoldExchange = st["GoldExchange"].AsVector2();
        // Both pairs must be positive in both numbers: [100, 20] passes, while [100, 0] fails at
        // its own member. The negated test refuses NaN too.
        for (const char* key : {"WoodExchange", "GoldExchange"}) {
            const engine::Vector2 v = st[key].AsVector2();
            if (!(v.x > 0 && v.y > 0)) st[key].Fail("expected [price, amount], both above 0");
        }
    } else if (j.Has("store")) {
        j["store"].Fail("only the store trades");
    }
    if (auto* recruit = dynamic_cast<Building::RecruitBuildingDB*>(data.get())) {
        const engine::JsonNode r = j["recruit"];
        RejectUnknown(r, {"template", "HireOffset"});
        recruit->MercenaryTemplate = r.String("template");
        // The lookup is only a check, as the data keeps the template's name and not a pointer. The
        // creature must therefore be registered before this kind is read.
        if (!scene.Templates().Find(recruit->MercenaryTemplate))
            r["template"].Fail("no creature template is named \"" + recruit->MercenaryTemplate +
                               "\": the level's creatures are loaded with its waves");
        recruit->HireOffset = r.Vec3Or("HireOffset", recruit->HireOffset);
    } else if (j.Has("recruit")) {
        j["recruit"].Fail("only recruit buildings hire");
    }
    // From here the spec shares ownership of the data that its buildings will point to.
    s.data = data;
    return spec;
}

// The position is local to the parent, so a marker follows it when it moves or turns.
engine::GameObject& Marker(engine::Scene& scene, engine::Transform& parent, const char* name, engine::Vector3 at) {
    engine::GameObject& go = scene.CreateObject(name, &parent);
    go.transform().SetLocalPosition(at);
    return go;
}

// The models of every level under `parent`, level 0 shown.
std::vector<engine::GameObject*> BuildLevelModels(engine::Scene& scene, engine::Transform& parent,
                                                 const std::vector<std::vector<Ai::CreaturePart>>& levels) {
    std::vector<engine::GameObject*> out;
    for (size_t i = 0; i < levels.size(); ++i) {
        // A level without a model adds null instead of being left out, so that out[i] is still the
        // object of level i.
        if (levels[i].empty()) {
            out.push_back(nullptr);
            continue;
        }
        engine::GameObject& holder = scene.CreateObject("Level" + std::to_string(i), &parent);
        Ai::BuildCreatureModel(scene, holder.transform(), levels[i]);
        holder.SetActive(i == 0);
        out.push_back(&holder);
    }
    return out;
}

// Builds one object of a kind; the template registered in LoadBuildingKind calls it. Plain
// settings are copied onto the components, but data, effects and sounds stay shared by pointer
// between all objects of the kind, so a change to one of those reaches every building that uses
// it.
engine::GameObject& BuildKind(engine::Scene& scene, const KindSpec& s) {
    engine::GameObject& root = scene.CreateObject(s.name);
    root.SetLayer(s.layer);
    auto& body = root.AddComponent<engine::BoxCollider>();
    body.SetSize(s.footprint);
    // Raised by half its height so that the box stands on the origin: with a height of 3 the
    // centre is at 1.5 and the box spans 0 to 3. The nav obstacle uses the same box.
    body.SetCenter({0, s.footprint.y / 2, 0});

    // The object gets one Building component, and the casts further down pick the extra settings
    // by its concrete type. The switch has no default, so a new Class value without a case would
    // leave b null for the lines after it.
    Building::Building* b = nullptr;
    switch (s.cls) {
    case Class::Building:
    // The store is a plain building at this point; its trading component is added near the end.
    case Class::Store: b = &root.AddComponent<Building::Building>(); break;
    case Class::Recruit: b = &root.AddComponent<Building::RecruitBuilding>(); break;
    case Class::Wall: b = &root.AddComponent<Building::BuildingWall>(); break;
    case Class::ContinueWall: b = &root.AddComponent<Building::ContinueUpLevelBuilding>(); break;
    case Class::Tower: b = &root.AddComponent<Building::TowerBuilding>(); break;
    case Class::LaserTower: b = &root.AddComponent<Building::LaserTowerBuilding>(); break;
    case Class::Medical: b = &root.AddComponent<Building::MedicalBuildings>(); break;
    case Class::Resource: b = &root.AddComponent<Building::ResourceBuilding>(); break;
    }
    b->CurBuildingData = s.data.get();
    b->buildingVFXDB = s.effects;
    b->BuildSoundDb = s.sounds;
    b->VFXOffest = s.VFXOffest;
    b->VFXScale = s.VFXScale;
    b->FlameUpdate = s.FlameUpdate;
    b->OpenRepairUI = s.OpenRepairUI;
    b->RepairScale = s.RepairScale;
    b->RepairConsumeWoodScale = s.RepairConsumeWoodScale;
    b->DragOffest = s.DragOffest;
    // Half sizes, whereas the collider and the obstacle take full ones: a footprint of {2, 2, 2}
    // gives {1, 1, 1}.
    b->NavHalfExtents = s.footprint * 0.5f;
    // Off until the building manager places a real building: a preview never carves.
    auto& obstacle = root.AddComponent<engine::NavObstacle>();
    obstacle.size = s.footprint;
    obstacle.center = {0, s.footprint.y / 2, 0};
    obstacle.SetEnabled(false);

    const std::vector<engine::GameObject*> bodies = BuildLevelModels(scene, root.transform(), s.levelModels);
    // This class pairs each model with the pool name of its level, while the others keep their
    // models in LevelModels by level number.
    if (auto* variants = dynamic_cast<Building::ContinueUpLevelBuilding*>(b)) {
        for (size_t i = 0; i < bodies.size(); ++i)
            variants->continueUpLevelBuildings.push_back({s.data->buildingLevels[i].PoolName, bodies[i]});
    } else {
        // Sized before the turret step, which appends to these same per-level lists.
        b->LevelModels.resize(bodies.size());
        for (size_t i = 0; i < bodies.size(); ++i) b->LevelModels[i].push_back(bodies[i]);
    }

    if (auto* tower = dynamic_cast<Building::TowerBuilding*>(b)) {
        engine::GameObject& turret = Marker(scene, root.transform(), "Turret", s.turretAt);
        // The turret models hang below the turret object, so they turn with it, and each joins the
        // list of its level beside the body. Levels without one come back as null and are skipped.
        // ReadKind stores one turret entry per level, so the index never runs past LevelModels.
        const std::vector<engine::GameObject*> heads = BuildLevelModels(scene, turret.transform(), s.levelTurrets);
        for (size_t i = 0; i < heads.size(); ++i)
            if (heads[i]) b->LevelModels[i].push_back(heads[i]);
        tower->RotateTower = &turret;
        // A child of the turret rather than of the root, so the point where shots leave turns with
        // the turret.
        tower->ProjectionPoint = &Marker(scene, turret.transform(), "Muzzle", s.muzzle);
        tower->EnemyLayer = s.EnemyLayer;
        tower->LookAtOffest = s.LookAtOffest;
        tower->targetCheckMode = s.checkMode;
        tower->AttackAnimationName = s.AttackAnimationName;
        tower->FireSound = s.FireSound;
        if (s.towerAnimator) root.AddComponent<engine::Animator>(s.towerAnimator);
        if (auto* laser = dynamic_cast<Building::LaserTowerBuilding*>(b)) {
            // Beams and glow share this parent, so switching one object shows or hides them
            // together. It starts switched off.
            engine::GameObject& fire = scene.CreateObject("LaserFire", &turret.transform());
            if (!s.glow.empty())
                Ai::BuildCreatureModel(scene, Marker(scene, fire.transform(), "Glow", s.muzzle).transform(), s.glow);
            for (int i = 0; i < 2; ++i) {
                engine::GameObject& beam = scene.CreateObject(i == 0 ? "Beam1" : "Beam2", &fire.transform());
                auto& line = beam.AddComponent<engine::LineRenderer>();
                // The second beam is a thinner white one, 0.45 of the first one's width, and both
                // narrow to 0.6 of their start. A beamWidth of 0.12 gives 0.12 to 0.072 for the
                // first and 0.054 to 0.0324 for the second.
                line.startWidth = s.beamWidth * (i == 0 ? 1.0f : 0.45f);
                line.endWidth = line.startWidth * 0.6f;
                line.startColor = i == 0 ? s.beamColor : engine::Color::White();
                line.endColor = line.startColor;
                // A start and an end point: each beam is one straight segment.
                line.SetPositionCount(2);
                (i == 0 ? laser->Line1 : laser->Line2) = &line;
            }
            fire.SetActive(false);
            laser->LaserFireVfx = &fire;
        }
    }
    // The end markers are children of the building, so they keep their place on the wall when it
    // is moved or turned.
    if (auto* wall = dynamic_cast<Building::BuildingWall*>(b)) {
        wall->LeftPointer = &Marker(scene, root.transform(), "LeftPointer", s.LeftPointer);
        wall->RightPointer = &Marker(scene, root.transform(), "RightPointer", s.RightPointer);
        wall->AutoAlignRaidus = s.AutoAlignRaidus;
    }
    if (s.door) {
        engine::GameObject& door = Marker(scene, root.transform(), "Door", s.doorAt);
        Ai::BuildCreatureModel(scene, door.transform(), s.doorModel);
        auto& animator = door.AddComponent<engine::Animator>(s.doorAnimator);
        auto& doorway = door.AddComponent<engine::BoxCollider>();
        // A trigger notices what enters without blocking the way through. Its box is raised by
        // half its height, like the body's, so it stands on the door's own origin.
        doorway.SetIsTrigger(true);
        doorway.SetSize(s.doorSize);
        doorway.SetCenter({0, s.doorSize.y / 2, 0});
        auto& opener = door.AddComponent<Building::DoorAutoOpen>();
        opener.animator = &animator;
        opener.OpenBool = s.OpenBool;
        opener.building = b;
    }
    if (auto* medical = dynamic_cast<Building::MedicalBuildings*>(b)) {
        medical->SecondRecoveryPer = s.SecondRecoveryPer;
        medical->RecoveryRadius = s.RecoveryRadius;
        medical->RecoveryLayer = s.RecoveryLayer;
    }
    // The trading component sits beside the Building on the root. s.store is set only for this
    // class, so it must not be read outside this test.
    if (s.cls == Class::Store) {
        auto& store = root.AddComponent<Building::GroceryStoreBuilding>();
        store.WoodExchange = s.store->WoodExchange;
        store.GoldExchange = s.store->GoldExchange;
    }
    return root;
}

// A pool under the PoolManager, registered by name.
engine::ObjectPool& AddPool(engine::Scene& scene, Manager::PoolManager& pools, const engine::JsonNode& at,
                            const std::string& name, const engine::Template& t, int capacity) {
    // Pools are looked up by name, so a second one with the same name is refused. `at` serves only
    // to place the error in the content.
    if (pools.GetPoolgByName(name)) at.Fail("a pool is already named \"" + name + "\"");
    engine::GameObject& go = scene.CreateObject(name, &pools.transform());
    auto& pool = go.AddComponent<engine::ObjectPool>();
    pool.Configure(t, capacity, 0);
    pools.objectPools.emplace_back(&pool);
    return pool;
}

void ReadManager(Manager::BuildingManager& m, const engine::JsonNode& j) {
    RejectUnknown(j, {"buildingType", "GroundLayerMask", "ObstaclesLayerMask", "AutoAlignLayer", "CanBuildingColor",
                      "CantBuildingColor"});
    // The position in this list is cast to BuildingType, so its order must follow that enum.
    if (j.Has("buildingType"))
        m.buildingType = static_cast<Manager::BuildingType>(j["buildingType"].AsChoice({"Instant", "TakeTime"}));
    m.GroundLayerMask = MaskOf(j["GroundLayerMask"]);
    m.ObstaclesLayerMask = MaskOf(j["ObstaclesLayerMask"]);
    m.AutoAlignLayer = MaskOf(j["AutoAlignLayer"]);
    // A colour left out keeps the value the manager already has.
    m.CanBuildingColor = j.ColorOr("CanBuildingColor", m.CanBuildingColor);
    m.CantBuildingColor = j.ColorOr("CantBuildingColor", m.CantBuildingColor);
    // Made after the colours are read, so that it starts in the colour the content asked for. The
    // same colour goes into the "_fColor" property, so the two agree from the start.
    m.ShowBuildingMaterial = engine::Material::Create(m.CanBuildingColor);
    m.ShowBuildingMaterial->SetColor("_fColor", m.CanBuildingColor);
}

void BuildNodes(engine::Scene& scene, const engine::JsonNode& list) {
    // The position here is cast to ResourceType, so the order must follow that enum.
    // LoadBuildingRecords keeps a list in the same order.
    static const std::vector<std::string_view> types = {"Gold", "Wood", "Power", "Population"};
    const Manager::GameManager* game = Manager::GameManager::Instance;
    // Each of these steps may find nothing. Without a game manager, a ground object or a terrain
    // on it, the nodes are placed at height 0.
    const engine::GameObject* ground = game ? game->CurTerrain.Get() : nullptr;
    const engine::Terrain* terrain = ground ? ground->GetComponent<engine::Terrain>() : nullptr;
    engine::GameObject& holder = scene.CreateObject("ResourceNodes");
    for (const engine::JsonNode& n : list.Elements()) {
        RejectUnknown(n, {"name", "resourceType", "MaxResource", "at", "radius", "model"});
        engine::GameObject& node = scene.CreateObject(n.String("name", "ResourceNode"), &holder.transform());
        // A point on the ground plan whose second number becomes z: [10, 25] stands at x = 10, z =
        // 25, with the height taken from the terrain.
        const engine::Vector2 at = n["at"].AsVector2();
        engine::Vector3 p{at.x, 0, at.y};
        if (terrain) p.y = terrain->SampleHeight(p);
        node.transform().SetPosition(p);
        auto& gather = node.AddComponent<Resource::GatherResource>();
        gather.resourceType = static_cast<Manager::ResourceManager::ResourceType>(n["resourceType"].AsChoice(types));
        gather.MaxResource = n.Float("MaxResource", 0, 1e6f);
        // Solid: the player's watcher (a trigger) notices solid colliders entering it.
        node.AddComponent<engine::SphereCollider>().SetRadius(n.FloatOr("radius", 0.8f, 0.1f, 50));
        if (n.Has("model")) Ai::BuildCreatureModel(scene, node.transform(), Ai::ReadCreatureModel(n["model"]));
    }
}

// Buildings the level puts up on its first frame, through the building manager as the player would
// (paid from the stocks), so that a scripted session starts with a base.
class StandingBase : public engine::Component {
public:
    // `kind` points at data that the catalogue keeps alive. `at` holds x and z, and yaw turns the
    // building about the vertical axis.
    struct Entry {
        const BuildingLevelDB* kind;
        engine::Vector2 at;
        float yaw;
    };
    std::vector<Entry> entries;

protected:
    // Tries the entries in list order, so earlier ones have first claim on the stocks. An entry
    // that cannot be built is passed over, and the rest still get their turn.
    void Update() override {
        Manager::BuildingManager* m = Manager::BuildingManager::_Instance;
        const Manager::GameManager* game = Manager::GameManager::Instance;
        const engine::GameObject* ground = game ? game->CurTerrain.Get() : nullptr;
        const engine::Terrain* terrain = ground ? ground->GetComponent<engine::Terrain>() : nullptr;
        for (const Entry& e : entries) {
            engine::Vector3 p{e.at.x, 0, e.at.y};
            if (terrain) p.y = terrain->SampleHeight(p);
            // The order of these tests matters: the amount is checked before anything is paid, so
            // a kind that fails that check costs nothing. Payment is for level 0, the level that
            // is then built.
            if (m && m->CheckBuildingAmountClamp(*e.kind) && m->ConsumeResources(*e.kind, 0))
                m->Building(p, *e.kind, 0, {0, e.yaw, 0});
        }
        // Switches the component off whether or not every entry was built. Without this the next
        // frame would pay for and build the entries again.
        SetEnabled(false);
    }
};

// Only notes what to build; nothing is paid or placed before StandingBase updates. Names are
// resolved here, so all kinds must be loaded first and an unknown one fails during loading.
void ReadStanding(engine::Scene& scene, engine::GameObject& holder, const engine::JsonNode& list) {
    auto& standing = holder.AddComponent<StandingBase>();
    const Building::BuildingCatalogue& catalogue = scene.Service<Building::BuildingCatalogue>();
    for (const engine::JsonNode& e : list.Elements()) {
        RejectUnknown(e, {"kind", "at", "yaw"});
        const BuildingLevelDB* kind = catalogue.Data(e.String("kind"));
        if (!kind) e["kind"].Fail("no building kind is named \"" + e.String("kind") + "\"");
        standing.entries.push_back({kind, e["at"].AsVector2(), e.FloatOr("yaw", 0, -360, 360)});
    }
}

// The watcher that rides with the player and notices the nodes it walks into.
void BuildGatherer(engine::Scene& scene, float radius) {
    const Manager::GameManager* game = Manager::GameManager::Instance;
    engine::GameObject* player = game ? game->Player.Get() : nullptr;
    // A level without a player gets no watcher, and that is no error. The player must therefore be
    // set before the base is built.
    if (!player) return;
    engine::GameObject& watcher = scene.CreateObject("CharacterGather", &player->transform());
    // Centred on the player, so the gather radius is measured from there.
    watcher.transform().SetLocalPosition({});
    auto& zone = watcher.AddComponent<engine::SphereCollider>();
    zone.SetIsTrigger(true);
    zone.SetRadius(radius);
    watcher.AddComponent<Resource::CharacterGather>();
}

// Agents strike and judge buildings through Building's own operations.
void ConnectAgents() {
    // The hooks are stored on the class itself, so one assignment serves every agent, and a later
    // level merely sets the same functions again. isDead is written only if the object is a
    // building, which the return value tells.
    Ai::QAIBase::Buildings.Find = [](const engine::GameObject& go, bool& isDead) {
        const Building::Building* b = go.GetComponent<Building::Building>();
        // A placement preview is nothing to fight: it reads as destroyed.
        if (b) isDead = b->IsDead || b->IsPreBuilding;
        return b != nullptr;
    };
    // An object without a Building is passed over silently.
    Ai::QAIBase::Buildings.DmageBuilding = [](engine::GameObject& go, float damage) {
        if (Building::Building* b = go.GetComponent<Building::Building>()) b->DmageBuilding(damage);
    };
}

// Where a kind's record says something its first level does not.
[[noreturn]] void Disagrees(const engine::JsonNode& at, const std::string& kind, const std::string& level) {
    // Quotes the value of the kind's first level, so whoever edits the record sees what is
    // expected. It does not return, so nothing after a call runs with mismatched values.
    at.Fail("does not agree with the first level of \"" + kind + "\" (" + level + ")");
}

// std::to_string writes six decimals, too many for a message. 2.5 comes as "2.500000" and leaves
// as "2.5"; 100 comes as "100.000000", is cut to "100." and then to "100". The cut stops at the
// point, so zeros before it stay.
std::string Shown(float v) {
    std::string out = std::to_string(v);
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return out;
}

// One record per kind, each the single-level description of that kind: it must say what the kind's
// first level says, so that content naming either finds the same building.
void LoadBuildingRecords(engine::Scene& scene, const engine::JsonNode& list) {
    using Manager::ResourceManager;
    static const std::vector<std::string_view> types = {"Gold", "Wood", "Power", "Population"};
    Building::BuildingCatalogue& catalogue = scene.Service<Building::BuildingCatalogue>();
    if (!list.IsArray()) list.Fail("expected a list of building records");
    // Points into catalogue.kinds, in the order of the records. Nothing in this function adds a
    // kind, so the vector does not move its elements meanwhile.
    std::vector<Building::BuildingCatalogue::Kind*> kindOf;
    for (const engine::JsonNode& r : list.Elements()) {
        RejectUnknown(r, {"BuildingID", "ClampNumber", "BuildingName", "BuildingDescribe", "BuildingIcon",
                          "Health", "OpenHealthReply", "HealthReply", "BuildingTemplate", "BuildingTime",
                          "BuildingRadius", "resources", "NeedBuildings", "IsOpenLock"});
        auto record = std::make_unique<Building::BuildingData>();
        record->BuildingID = r.Int("BuildingID", 1, 1000000);
        // Some fallbacks differ from those of a kind: ClampNumber is 0 here and -1 there,
        // BuildingRadius is 0 here and 1 there. When the kind leaves them out, the record must
        // write -1 and 1 itself to agree.
        record->ClampNumber = r.IntOr("ClampNumber", 0, -1, 1000000);
        record->BuildingName = r.String("BuildingName");
        record->BuildingDescribe = r.String("BuildingDescribe", "");
        record->BuildingIcon = r.String("BuildingIcon", "");
        record->Health = r.FloatOr("Health", 100, 1, 1e7f);
        record->OpenHealthReply = r.Bool("OpenHealthReply", false);
        record->HealthReply = r.FloatOr("HealthReply", 0, 0, 1e7f);
        const std::string name = r.String("BuildingTemplate");
        record->BuildingTemplate = scene.Templates().Find(name);
        auto kind =
            std::find_if(catalogue.kinds.begin(), catalogue.kinds.end(),
                         [&name](const Building::BuildingCatalogue::Kind& k) { return k.name == name; });
        if (kind == catalogue.kinds.end() || !record->BuildingTemplate)
            r["BuildingTemplate"].Fail("no building kind is named \"" + name + "\"");
        // Together with the loop at the end, this gives each kind exactly one record.
        if (kind->record) r["BuildingTemplate"].Fail("\"" + name + "\" already has a record");
        record->BuildingTime = r.FloatOr("BuildingTime", 0, 0, 3600);
        record->BuildingRadius = r.FloatOr("BuildingRadius", 0, 0, 100);
        if (r.Has("resources"))
            for (const engine::JsonNode& c : r["resources"].Elements()) {
                RejectUnknown(c, {"resourceType", "ResourceQuantity"});
                ResourceManager::Resource cost;
                cost.resourceType =
                    static_cast<ResourceManager::ResourceType>(c["resourceType"].AsChoice(types));
                cost.ResourceQuantity = c.Float("ResourceQuantity", 0, 1000000);
                // The comparison of costs below keeps one amount per resource, so a second entry
                // would replace the first there instead of adding to it.
                for (const ResourceManager::Resource& seen : record->resources)
                    if (seen.resourceType == cost.resourceType)
                        c["resourceType"].Fail("this resource is listed twice");
                record->resources.push_back(cost);
            }
        record->IsOpenLock = r.Bool("IsOpenLock", false);

        const BuildingLevelDB& data = *kind->data;
        // There is always a first level, because ReadKind refuses a kind without any.
        const BuildingLevel& first = data.buildingLevels.front();
        if (record->BuildingID != data.BuildingID)
            Disagrees(r["BuildingID"], name, "BuildingID " + std::to_string(data.BuildingID));
        if (record->ClampNumber != data.ClampNumber)
            Disagrees(r.Has("ClampNumber") ? r["ClampNumber"] : r, name,
                      "ClampNumber " + std::to_string(data.ClampNumber));
        // The error points at the member if the record has it, and at the whole record if the
        // value was only a fallback.
        const auto sameText = [&](const char* key, const std::string& mine, const std::string& theirs) {
            if (mine != theirs)
                Disagrees(r.Has(key) ? r[key] : r, name, std::string(key) + " \"" + theirs + "\"");
        };
        sameText("BuildingName", record->BuildingName, first.BuildingName);
        sameText("BuildingDescribe", record->BuildingDescribe, first.BuildingDescribe);
        sameText("BuildingIcon", record->BuildingIcon, first.BuildingIcon);
        // An exact comparison is enough, because both values are floats read from content: the
        // same number written in both places gives the same float.
        const auto sameNumber = [&](const char* key, float mine, float theirs) {
            if (mine != theirs)
                Disagrees(r.Has(key) ? r[key] : r, name, std::string(key) + " " + Shown(theirs));
        };
        sameNumber("Health", record->Health, first.Health);
        sameNumber("HealthReply", record->HealthReply, first.HealthReply);
        sameNumber("BuildingTime", record->BuildingTime, first.BuildingTime);
        sameNumber("BuildingRadius", record->BuildingRadius, first.BuildingRadius);
        if (record->OpenHealthReply != first.OpenHealthReply)
            Disagrees(r.Has("OpenHealthReply") ? r["OpenHealthReply"] : r, name,
                      first.OpenHealthReply ? "OpenHealthReply true" : "OpenHealthReply false");
        if (record->IsOpenLock != first.IsOpenLock)
            Disagrees(r.Has("IsOpenLock") ? r["IsOpenLock"] : r, name,
                      first.IsOpenLock ? "IsOpenLock true" : "IsOpenLock false");
        // In the same order as `types`, so costs[t] belongs to types[t]. A level has no population
        // cost, so a record may list Population only with 0.
        const float costs[] = {static_cast<float>(first.Gold), static_cast<float>(first.Wood),
                               static_cast<float>(first.Power), 0};
        for (size_t t = 0; t < types.size(); ++t) {
            // A resource that is not listed counts as 0. If the first level costs 200 gold and 50
            // wood, the record must list Gold 200 and Wood 50 and may leave out Power.
            float listed = 0;
            for (const ResourceManager::Resource& c : record->resources)
                if (static_cast<size_t>(c.resourceType) == t) listed = c.ResourceQuantity;
            if (listed != costs[t])
                Disagrees(r.Has("resources") ? r["resources"] : r, name,
                          std::string(types[t]) + " cost " + Shown(costs[t]));
        }
        // Taken before the move below. Moving the unique_ptr does not move the record, so the
        // pointer stays valid.
        kind->record = record.get();
        catalogue.records.push_back(std::move(record));
        kindOf.push_back(&*kind);
    }
    // Prerequisites name other records, so they are resolved once every record is read.
    const std::vector<engine::JsonNode> records = list.Elements();
    for (size_t i = 0; i < records.size(); ++i) {
        const engine::JsonNode& r = records[i];
        // The records read here are the last ones in the catalogue, which may hold others before
        // them: with 5 stored and 3 read now, i = 0 gives index 2.
        Building::BuildingData& record = *catalogue.records[catalogue.records.size() - records.size() + i];
        std::vector<const BuildingLevelDB*> kinds;
        if (r.Has("NeedBuildings"))
            for (const engine::JsonNode& n : r["NeedBuildings"].Elements()) {
                const Building::BuildingCatalogue::Kind* need = catalogue.Find(n.AsString());
                // The needed kind must have a record as well, because the prerequisite is stored
                // as a pointer to that record.
                if (!need || !need->record) n.Fail("no building record is named \"" + n.AsString() + "\"");
                record.NeedBuildings.push_back(need->record);
                kinds.push_back(need->data.get());
            }
        // Vectors compare element by element, so the same prerequisites in a different order also
        // disagree.
        if (kinds != kindOf[i]->data->buildingLevels.front().NeedBuildings)
            Disagrees(r.Has("NeedBuildings") ? r["NeedBuildings"] : r, kindOf[i]->name, "NeedBuildings");
    }
    for (const Building::BuildingCatalogue::Kind& k : catalogue.kinds)
        if (!k.record) list.Fail("the building kind \"" + k.name + "\" has no record");
}

} // namespace

// Goes from spec to template to pools, as each needs the one before. The kind is listed last, so
// later steps never find one in the catalogue whose pools are still to be made.
void LoadBuildingKind(engine::Scene& scene, const engine::JsonNode& j) {
    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    if (!pools) j.Fail("the level has no PoolManager for the building pools");
    std::shared_ptr<const KindSpec> spec = ReadKind(scene, j);
    const int capacity = j.IntOr("capacity", 8, 1, 1000);
    // The builder holds a share of the spec, so the parsed values outlive this call and every
    // object is built from them without reading the JSON again.
    scene.Templates().Add(spec->name, [spec](engine::Scene& sc) -> engine::GameObject& { return BuildKind(sc, *spec); });
    const engine::Template& t = *scene.Templates().Find(spec->name);
    // Without a PoolName the pool takes the kind's name and is also listed by BuildingID. With one
    // it is registered under that name alone.
    const std::string buildPool = spec->data->PoolName.empty() ? spec->name : spec->data->PoolName;
    engine::ObjectPool& pool = AddPool(scene, *pools, j["name"], buildPool, t, capacity);
    if (spec->data->PoolName.empty()) pools->buildingPools.push_back({&pool, spec->data->BuildingID});
    // The placement preview's pool: one preview at a time per card.
    AddPool(scene, *pools, j["levels"].At(0), spec->data->buildingLevels[0].PoolName, t, 2);
    // Only checks the value, as the result is dropped; the text itself is stored with the kind.
    if (j.Has("page")) j["page"].AsChoice({"base", "turret", "wall"});
    // The null is the record, which LoadBuildingRecords attaches later. The store's rates are null
    // for every class but Store.
    scene.Service<Building::BuildingCatalogue>().kinds.push_back(
        {spec->name, j.String("page", "base"), spec->data, nullptr, spec->store});
}

Manager::BuildingManager& BuildBase(engine::Scene& scene, const engine::JsonNode& node) {
    ConnectAgents();
    // The node is either the description itself or the name of a content file that holds it.
    const engine::JsonNode j = node.IsObject() ? node : engine::Content::Load(node.AsString());
    RejectUnknown(j, {"templates", "pools", "BuildingDestoryVFXPool", "manager", "kinds", "BuildingData",
                      "nodes", "gatherRadius", "standing"});
    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    if (!pools) j.Fail("the level has no PoolManager for the base's pools");
    if (j.Has("templates")) LoadTemplates(scene, j["templates"]);
    if (j.Has("pools")) Spawn::LoadPools(scene, *pools, j["pools"]);
    // Comes after the pools are loaded, because the name has to match one of them.
    if (j.Has("BuildingDestoryVFXPool")) {
        RequirePool(j["BuildingDestoryVFXPool"]);
        pools->BuildingDestoryVFXPool = pools->GetPoolgByName(j.String("BuildingDestoryVFXPool"));
    }

    auto& manager = scene.CreateObject("BuildingManager").AddComponent<Manager::BuildingManager>();
    ReadManager(manager, j["manager"]);
    std::set<std::string> files;
    for (const engine::JsonNode& file : j["kinds"].Elements()) {
        // A repeated file would also fail on its kind name, but there the error would point into
        // the kind file instead of at this list.
        if (!files.insert(file.AsString()).second) file.Fail("the kind file is listed twice");
        LoadBuildingKind(scene, engine::Content::Load(file.AsString()));
    }
    // Runs after all kinds are loaded, since it demands a record for each. Without this member the
    // kinds keep a null record.
    if (j.Has("BuildingData")) LoadBuildingRecords(scene, engine::Content::Load(j.String("BuildingData")));
    for (const Building::BuildingCatalogue::Kind& k : scene.Service<Building::BuildingCatalogue>().kinds)
        manager.kindNames[k.data->BuildingID] = k.name;
    if (j.Has("nodes")) BuildNodes(scene, j["nodes"]);
    // The entries go on the manager's own object, and their kinds are looked up in the catalogue
    // filled above.
    if (j.Has("standing")) ReadStanding(scene, manager.gameObject(), j["standing"]);
    BuildGatherer(scene, j.FloatOr("gatherRadius", 1, 0.1f, 20));
    return manager;
}

} // namespace Quarn::Level
