/*
 * Turns wave content into live scene objects. BuildWaves drives the work in dependency order:
 * template kinds, then templates, then the pools made from them, then the spawner, wave table,
 * shooter and loot that refer to pools by name. Pickup and projectile content is parsed once into
 * settings, and the returned builder copies those settings into each new object. The level
 * manager, panels and countdown are joined last, reusing what the scene already has. Bad content
 * fails during loading, at the JSON node to blame, rather than in play.
 */
#include "game/Spawn/LevelWaves.h"

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/Ai/Creatures.h"
#include "game/Ai/TargetCheckMode.h"
#include "game/Item/GunDB.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Level/TemplateKinds.h"
#include "game/LevelManager/LevelManager.h"
#include "game/Loots/TDLoot.h"
#include "game/Loots/TDWeaponLoot.h"
#include "game/Manager/PoolManager.h"
#include "game/Other/Countdown.h"
#include "game/Projectile/Projectiles.h"
#include "game/Spawn/SpawnManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/TDAutoShooterUi.h"
#include "game/Ui/TDChangeWeaponUI.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Quarn::Spawn {
namespace {

using Builder = std::function<engine::GameObject&(engine::Scene&)>;

// Layers are joined by union, so order and repeats don't matter. An unknown name fails at its own
// element; NameToLayer signals it with a negative number.
engine::LayerMask MaskOf(const engine::JsonNode& names) {
    engine::LayerMask mask;
    for (const engine::JsonNode& n : names.Elements()) {
        const int layer = engine::Layers::NameToLayer(n.AsString());
        if (layer < 0) n.Fail("no layer is named \"" + n.AsString() + "\"");
        mask = mask | engine::LayerMask::Of(layer);
    }
    return mask;
}

int LayerOf(const engine::JsonNode& j, std::string_view key, const std::string& def) {
    const std::string name = j.String(key, def);
    const int layer = engine::Layers::NameToLayer(name);
    // A bad name given in the content is blamed on its key. A bad default has no node of its own,
    // so the enclosing object is blamed.
    if (layer < 0) (j.Has(key) ? j[key] : j).Fail("no layer is named \"" + name + "\"");
    return layer;
}

// The primitive model that stands for a pickup or projectile. These defaults serve pickups: a
// white sphere 0.4 in size, raised by 0.4. Projectiles pass their own.
struct Look {
    engine::PrimitiveType shape = engine::PrimitiveType::Sphere;
    engine::Vector3 size{0.4f, 0.4f, 0.4f};
    engine::Vector3 at{0, 0.4f, 0};
    engine::Color color = engine::Color::White();
};

// `def` arrives by value and is overwritten key by key, so whatever the content leaves out keeps
// the caller's default.
Look ReadLook(const engine::JsonNode& j, Look def) {
    // The chosen name's position is cast straight to PrimitiveType, so this order must match the
    // enum's values.
    static const std::vector<std::string_view> shapes = {"Cube", "Sphere", "Capsule", "Cylinder", "Cone"};
    if (j.Has("shape")) def.shape = static_cast<engine::PrimitiveType>(j["shape"].AsChoice(shapes));
    def.size = j.Vec3Or("size", def.size);
    def.at = j.Vec3Or("modelAt", def.at);
    def.color = j.ColorOr("color", def.color);
    return def;
}

// Loot fields shared by both pickup kinds; `guns` asks every item to be a gun.
struct LootSettings {
    std::vector<std::string> tags;
    std::vector<Loots::RanodmPickupItem> items;
    float radius = 1;
    float autoClean = 0;
    std::string sound, effectPool;
    float effectScale = 1;
    engine::Vector3 effectOffest;
    int layer = 0;
    Look look;
};

// Checks and reads the settings once, before any object is built. Sounds and effect pool names
// default to empty, and the layer to "Pickup".
LootSettings ReadLoot(const engine::JsonNode& j, bool guns) {
    LootSettings s;
    for (const engine::JsonNode& t : j["tags"].Elements())
        s.tags.push_back(t.AsString());
    const engine::JsonNode items = j["items"];
    // An empty list fails here, so a built pickup has at least one entry to draw from.
    if (items.Elements().empty()) items.Fail("a pickup needs at least one item");
    const Item::ItemCatalogue& catalogue = Item::ItemCatalogue::Shared();
    for (const engine::JsonNode& e : items.Elements()) {
        Loots::RanodmPickupItem entry;
        // The entry points at the shared catalogue's record rather than holding a copy, so the
        // record must outlive the pickups.
        entry.itemDB = &catalogue.Require(e["item"]);
        if (guns && !entry.itemDB->As<Item::GunDB>()) e["item"].Fail("a weapon pickup holds guns only");
        // The pair is a lower and an upper bound. Left out, it becomes 1 to 1, which also passes
        // the check below, so that check only fails when the key is present.
        entry.Amount = e.Has("amount") ? e["amount"].AsVector2() : engine::Vector2{1, 1};
        if (entry.Amount.x > entry.Amount.y) e["amount"].Fail("the lower bound is above the upper bound");
        // The weight has no default: content must state it, and 0 is accepted.
        entry.weight = e.Int("weight", 0, 100000);
        s.items.push_back(entry);
    }
    s.radius = j.FloatOr("radius", 1, 0.05f, 20);
    s.autoClean = j.FloatOr("autoClean", 0, 0, 3600);
    s.sound = j.String("sound", "");
    s.effectPool = j.String("effectPool", "");
    s.effectScale = j.FloatOr("effectScale", 1, 0.01f, 100);
    s.effectOffest = j.Vec3Or("effectOffset", {});
    s.layer = LayerOf(j, "layer", "Pickup");
    s.look = ReadLook(j, {});
    return s;
}

// Builds the object both pickup kinds share. `Loot` is either component class, and must offer the
// same field names for the assignments below.
template <class Loot> Loot& BuildLoot(engine::Scene& scene, const LootSettings& s) {
    engine::GameObject& go = scene.CreateObject("Pickup");
    go.SetLayer(s.layer);
    engine::AddPrimitivePart(go, "Model", s.look.shape, s.look.at, s.look.size,
                             engine::Material::Create(s.look.color));
    auto& sphere = go.AddComponent<engine::SphereCollider>();
    sphere.SetIsTrigger(true);
    // The trigger and PickUpRadius below take the same value; change them together, or the touch
    // range and the pickup's own range drift apart.
    sphere.SetRadius(s.radius);
    auto& loot = go.AddComponent<Loot>();
    loot.Tags = s.tags;
    loot.pickupItems = s.items;
    loot.PickUpRadius = s.radius;
    // The switch is derived from the time: 30 seconds turns clearing on, while 0, the default,
    // leaves it off.
    loot.OpenAutoClean = s.autoClean > 0;
    loot.AutoClearTime = s.autoClean;
    loot.PickLootSound = s.sound;
    loot.EffectPoolName = s.effectPool;
    loot.EffectScale = s.effectScale;
    loot.EffectOffest = s.effectOffest;
    loot.sphereCollider = &sphere;
    return loot;
}

// The JSON is read now and the builder keeps its own copy of the settings, so later spawns neither
// parse nor depend on the node.
Builder MakePickup(const engine::JsonNode& j) {
    const LootSettings s = ReadLoot(j, false);
    return [s](engine::Scene& scene) -> engine::GameObject& {
        auto& loot = BuildLoot<Loots::TDLoot>(scene, s);
        // Walking into a resource pickup collects it.
        loot.PickEvent.AddListener([ref = engine::Ref<Loots::TDLoot>(&loot)] {
            // The listener holds a Ref and looks it up at call time, so it does nothing when the
            // pickup no longer resolves.
            if (Loots::TDLoot* l = ref.Get()) l->PickUpBy();
        });
        return loot.gameObject();
    };
}

Builder MakeWeaponPickup(const engine::JsonNode& j) {
    LootSettings s = ReadLoot(j, true);
    // ReadLoot has already filled in a sphere when no shape was given, so the key itself is
    // tested. An explicit "Sphere" therefore stays a sphere.
    if (!j.Has("shape")) s.look.shape = engine::PrimitiveType::Cube;
    return [s](engine::Scene& scene) -> engine::GameObject& {
        return BuildLoot<Loots::TDWeaponLoot>(scene, s).gameObject();
    };
}

// Reads flight, damage and effect settings up front; the builder captures them by value and stamps
// them onto each projectile it makes.
Builder MakeProjectile(const engine::JsonNode& j) {
    const float speed = j.FloatOr("speed", 10, 0.1f, 1000);
    const float angle = j.FloatOr("angle", 45, 0, 90);
    const engine::LayerMask rangeLayer =
        j.Has("rangeDamageLayers") ? MaskOf(j["rangeDamageLayers"]) : engine::LayerMask{};
    const bool rangeDamage = j.Bool("rangeDamage", false);
    const std::string impactPool = j.String("impactPool", "");
    const float impactScale = j.FloatOr("impactScale", 1, 0.01f, 100);
    const engine::Vector3 offset = j.Vec3Or("aimOffset", {0, 0.8f, 0});
    const std::string flySound = j.String("flySound", "");
    const std::string hitSound = j.String("hitSound", "");
    const Look look =
        ReadLook(j, {engine::PrimitiveType::Sphere, {0.15f, 0.15f, 0.15f}, {}, engine::Color::White()});
    const bool trail = j.Bool("trail", true);
    return [=](engine::Scene& scene) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateObject("Projectile");
        engine::AddPrimitivePart(go, "Model", look.shape, look.at, look.size,
                                 engine::Material::Create(look.color));
        auto& p = go.AddComponent<Building::Projectiles>();
        p.speed = speed;
        p.angleStandard = angle;
        p.RangeDamageLayer = rangeLayer;
        p.IsRangeDamage = rangeDamage;
        // An empty pool name switches the impact effect off, so content needs no separate flag for
        // it.
        p.OpenCollisionVfx = !impactPool.empty();
        p.CollisionVFXName = impactPool;
        p.VfxScale = impactScale;
        p.CollisionProjectilesFade = true;
        p.Offest = offset;
        p.FlySound = flySound;
        p.CollisionSound = hitSound;
        // The trail is a child of the projectile, so it moves with it, and FlyVfx keeps a link to
        // its particle system.
        if (trail) {
            engine::GameObject& fx = scene.CreateObject("Trail", &go.transform());
            auto& ps = fx.AddComponent<engine::ParticleSystem>();
            ps.settings.looping = true;
            // 30 particles a second living 0.2 seconds keep about 6 alive at once. With no burst
            // and no start speed they are left behind as a thin line.
            ps.settings.rate = 30;
            ps.settings.startLifetime = 0.2f;
            ps.settings.startSpeed = 0;
            // Scales with the model's width: the default 0.15 gives particles of 0.12.
            ps.settings.startSize = look.size.x * 0.8f;
            ps.settings.startColor = look.color;
            ps.settings.burstCount = 0;
            p.FlyVfx = &ps;
        }
        return go;
    };
}

} // namespace

// Needs the templates to be loaded already, since a pool is configured from one. A name already
// held by the manager fails, including one the level registered before the waves.
void LoadPools(engine::Scene& scene, Manager::PoolManager& manager, const engine::JsonNode& list) {
    for (const engine::JsonNode& p : list.Elements()) {
        const std::string name = p.String("name");
        if (manager.GetPoolgByName(name)) p["name"].Fail("a pool is already named \"" + name + "\"");
        const std::string templateName = p.String("template");
        const engine::Template* t = scene.Templates().Find(templateName);
        if (!t) p["template"].Fail("no template is named \"" + templateName + "\"");
        const int capacity = p.Int("capacity", 1, 100000);
        // Capacity is the upper limit here, so a pool can't be asked to prepare more objects than
        // it may hold.
        const int prewarm = p.IntOr("prewarm", 0, 0, capacity);
        engine::GameObject& go = scene.CreateObject(name, &manager.transform());
        auto& pool = go.AddComponent<engine::ObjectPool>();
        pool.Configure(*t, capacity, prewarm);
        // Registering inside the loop lets the name check at the top catch duplicates within this
        // same list.
        manager.objectPools.emplace_back(&pool);
    }
}

namespace {

// Checks a pool name while content loads. Without it a wrong name would surface only when
// something is spawned, as a warning from SpawnManager::Place and a missing object.
void RequirePool(const Manager::PoolManager& pools, const engine::JsonNode& name) {
    if (!pools.GetPoolgByName(name.AsString())) name.Fail("no pool is named \"" + name.AsString() + "\"");
}

// `centre` is used only for the map scattering; waves are placed around the player.
void LoadSpawner(SpawnManager& s, const Manager::PoolManager& pools, const engine::JsonNode& j,
                 engine::Transform* centre) {
    s.SpawnRadius = j["SpawnRadius"].AsVector2();
    if (s.SpawnRadius.x < 0 || s.SpawnRadius.y < 0) j["SpawnRadius"].Fail("radii must not be negative");
    s.OpenEnemySpawn = j.Bool("OpenEnemySpawn", true);
    s.CheckSpawnRadius = j.FloatOr("CheckSpawnRadius", 0.5f, 0, 50);
    // The candidates drop from 500 m: a shorter ray never reaches the ground.
    s.CheckSpawnDistance = j.FloatOr("CheckSpawnDistance", 1000, SpawnManager::DropHeight, 100000);
    s.GroundMask = MaskOf(j["GroundMask"]);
    s.CheckSpawnLayer = MaskOf(j["CheckSpawnLayer"]);
    // Without "map" the map pool name stays empty, which SpawnManager::Start takes as nothing to
    // scatter.
    if (!j.Has("map")) return;
    const engine::JsonNode map = j["map"];
    RequirePool(pools, map["pool"]);
    s.MapItemObjectPoolName = map.String("pool");
    s.MapSpawnCenter = centre;
    s.MapSpawnRadius = map.Float("radius", 0, 10000);
    s.MapSpawnAmount = map.Int("amount", 0, 10000);
    s.MapSpawnCheckRadius = map.FloatOr("checkRadius", 0.5f, 0, 50);
    s.MapSpawnCheckLayer = MaskOf(map["checkLayer"]);
}

// How a difficulty scales the wave table: how many of each creature, and how soon each wave comes.
struct WaveScale {
    float number = 1;
    float time = 1;
    Ai::CreatureStrength strength;
};

// Picks the scales for the chosen difficulty. "normal" may be absent, along with the whole table,
// and then means unscaled; another name must have an entry.
WaveScale LoadDifficulty(const engine::JsonNode& waves, const std::string& difficulty) {
    if (!waves.Has("difficulty")) {
        if (difficulty != "normal") waves.Fail("the waves have no \"difficulty\" table for \"" + difficulty + "\"");
        return {};
    }
    const engine::JsonNode table = waves["difficulty"];
    // Every difficulty is checked, not only the one played, so that choosing another never meets a bad value.
    auto read = [](const engine::JsonNode& entry) -> WaveScale {
        return {entry.FloatOr("numberScale", 1, 0.1f, 20), entry.FloatOr("timeScale", 1, 0.1f, 10),
                {entry.FloatOr("healthScale", 1, 0.1f, 20), entry.FloatOr("damageScale", 1, 0.1f, 20),
                 entry.FloatOr("vehicleDamageScale", 1, 0.1f, 20)}};
    };
    for (const auto& [name, entry] : table.Members()) {
        if (name != "normal" && name != "harsh") entry.Fail("difficulties are \"normal\" and \"harsh\"");
        // Absent keys fall back to 1, so a misspelt one would silently leave the difficulty
        // unscaled. Unknown keys are refused for that reason.
        for (const auto& [key, value] : entry.Members())
            if (key != "numberScale" && key != "timeScale" && key != "healthScale" && key != "damageScale" &&
                key != "vehicleDamageScale")
                value.Fail("expected numberScale, timeScale, healthScale, damageScale or vehicleDamageScale");
        // The result is dropped; the call is made for its range checks.
        read(entry);
    }
    if (!table.Has(difficulty)) {
        if (difficulty != "normal") table.Fail("no difficulty is named \"" + difficulty + "\"");
        return {};
    }
    return read(table[difficulty]);
}

// Fills two lists that belong together: the spawner gets what a wave contains, and the director
// gets when it comes and its index in the spawner's list.
void LoadWaveTable(SpawnManager& s, WaveDirector& d, const Manager::PoolManager& pools,
                   const engine::JsonNode& list, WaveScale scale) {
    // A level without waves, or a wave of nobody, would quietly bring no enemies.
    if (list.Size() == 0) list.Fail("expected at least one wave");
    // Below the lowest permitted time, so a first wave at 0 passes. Waves may share a time, since
    // only a smaller one fails.
    float last = -1;
    for (const engine::JsonNode& w : list.Elements()) {
        SpawnStep step;
        if (w["biologys"].Size() == 0) w["biologys"].Fail("a wave needs at least one creature");
        for (const engine::JsonNode& b : w["biologys"].Elements()) {
            RequirePool(pools, b["pool"]);
            const int number = b.Int("number", 0, 10000);
            // A harder wave brings more of each creature it names, never fewer than one.
            const int scaled = number == 0 ? 0 : std::max(1, static_cast<int>(std::lround(number * scale.number)));
            // The cap is applied again after scaling: 1000 creatures at scale 20 would be 20000
            // and become 10000.
            step.biologys.push_back({b.String("pool"), std::min(scaled, 10000)});
        }
        // Order is checked on the unscaled time. The time scale is positive, so scaling keeps that
        // order.
        const float at = w.Float("at", 0, 1e6f);
        if (at < last) w["at"].Fail("waves must be listed in order of play");
        last = at;
        // The size is read before the step is added, so it is that step's own index: 0 for the
        // first wave. Swapping these two lines would point the director one wave too far. A wave
        // at 60 with time scale 0.5 is scheduled at 30.
        d.schedule.push_back({at * scale.time, static_cast<int>(s.spawnSteps.size())});
        s.spawnSteps.push_back(std::move(step));
    }
}

// Sets up the automatic shooter. The pools must be loaded before this, because projectile pools
// and the fire effect are checked against them.
void LoadShooter(ShooterSetup& s, const Manager::PoolManager& pools, const engine::JsonNode& j) {
    const Item::ItemDB& record = Item::ItemCatalogue::Shared().Require(j["gun"]);
    s.gun = record.As<Item::GunDB>();
    if (!s.gun) j["gun"].Fail("the starting gun must be a gun");
    // Checks the guns of the whole catalogue, not just the starting one, because weapon pickups
    // can hand over others. The failure is put on the shooter's node, as a catalogue gun has none
    // here.
    for (const Item::ItemDB* r : Item::ItemCatalogue::Shared().All())
        if (const auto* g = r->As<Item::GunDB>(); g && !pools.GetPoolgByName(g->BulletPoolName))
            j.Fail("no pool is named \"" + g->BulletPoolName + "\" for the projectiles of " + g->ItemName);
    s.enemyLayer = MaskOf(j["enemyLayers"]);
    if (s.enemyLayer == engine::LayerMask::None()) j["enemyLayers"].Fail("expected at least one layer to shoot at");
    // The choice's position becomes the TargetCheckMode value, so the two names must follow the
    // enum's order. Left out, it is 0, the same as "Closer".
    s.mode = static_cast<Ai::TargetCheckMode>(j.Has("mode") ? j["mode"].AsChoice({"Closer", "Random"}) : 0);
    s.flameUpdate = j.FloatOr("FlameUpdate", 60, 1, 10000);
    // The default is the value ShooterSetup already holds; firePoint below works the same way.
    s.maxRange = j.FloatOr("maxRange", s.maxRange, 1, 1000);
    s.fireEffectPool = j.String("fireEffectPool", "");
    // An empty name means no fire effect, so only a given one has to match a pool.
    if (!s.fireEffectPool.empty()) RequirePool(pools, j["fireEffectPool"]);
    s.fireEffectOffest = j.Vec3Or("fireEffectOffset", {});
    s.fireEffectScale = j.FloatOr("fireEffectScale", 1, 0.01f, 100);
    s.firePoint = j.Vec3Or("firePoint", s.firePoint);
}

// Reads weighted drops per creature. Each drop's pool must exist, so LoadPools has to run first.
void LoadLootTables(WaveDirector& d, const Manager::PoolManager& pools, const engine::JsonNode& j) {
    for (const auto& [creature, entries] : j.Members()) {
        std::vector<Loots::AiRandomLoot> table;
        for (const engine::JsonNode& e : entries.Elements()) {
            RequirePool(pools, e["pool"]);
            table.push_back({e.String("pool"), e.Int("weight", 0, 100000)});
        }
        // Assignment replaces a table already stored under this key rather than adding to it.
        d.loot[creature] = std::move(table);
    }
}

// The shooter's HUD panel, the weapon-exchange panel and the rescue countdown.
void BuildPanels(engine::Scene& scene, WaveDirector& d, const engine::JsonNode& ui) {
    // The panels and their children are found by fixed paths under this root, so the UI content
    // must keep those names.
    engine::GameObject& root = engine::BuildUi(scene, ui, nullptr);
    engine::GameObject& shooterPanel = engine::FindUiPath(root, "AutoShooter", ui);
    auto& hud = shooterPanel.AddComponent<Ui::TDAutoShooterUi>();
    hud.WeaponIcon = engine::FindUiPath(shooterPanel, "Icon", ui).GetComponent<engine::Image>();
    hud.WeaponName = engine::FindUiPath(shooterPanel, "Name", ui).GetComponent<engine::Text>();
    d.shooterUi = &hud;

    engine::GameObject& changePanel = engine::FindUiPath(root, "ChangeWeapon", ui);
    auto& change = changePanel.AddComponent<Ui::TDChangeWeaponUI>();
    change.WeaponIcon = engine::FindUiPath(changePanel, "Icon", ui).GetComponent<engine::Image>();
    change.WeaponName = engine::FindUiPath(changePanel, "Name", ui).GetComponent<engine::Text>();
    auto* accept = engine::FindUiPath(changePanel, "Accept", ui).GetComponent<engine::Button>();
    // Checked at once, since the next statement uses the button; the images and texts are only
    // stored and are checked together below.
    if (!accept) ui.Fail("ChangeWeapon/Accept must be a button");
    accept->onClick.AddListener([ref = engine::Ref<Ui::TDChangeWeaponUI>(&change)] {
        if (Ui::TDChangeWeaponUI* c = ref.Get()) c->ChangeWeapon();
    });
    // GetComponent yields null when the object exists but has the wrong kind of component, which
    // is what this catches.
    if (!hud.WeaponIcon || !hud.WeaponName || !change.WeaponIcon || !change.WeaponName)
        ui.Fail("the Icon and Name of AutoShooter and ChangeWeapon must be an image and a text");
    // The exchange panel starts hidden, while the shooter's panel is left as built.
    changePanel.SetActive(false);
    d.changeUi = &change;

    // A countdown found in the scene takes precedence. BuildWaves must look for it before calling
    // this, and in that case the UI content needs no "RescueCountdown" label.
    if (d.countdown) return;
    engine::GameObject& label = engine::FindUiPath(root, "RescueCountdown", ui);
    auto& countdown = label.AddComponent<Other::Countdown>();
    countdown.countdownText = label.GetComponent<engine::Text>();
    d.countdown = &countdown;
}

} // namespace

// Ties the content's kind names to their builder makers. It must run before templates of these
// kinds are loaded.
void RegisterPickupKinds() {
    Level::RegisterTemplateKind("pickup", MakePickup);
    Level::RegisterTemplateKind("weaponPickup", MakeWeaponPickup);
    Level::RegisterTemplateKind("projectile", MakeProjectile);
}

// Entry point of the level's waves. The steps depend on one another, so keep their order: a stage
// looks up by name what earlier stages created.
WaveDirector& BuildWaves(engine::Scene& scene, const engine::JsonNode& node, const std::string& difficulty) {
    RegisterPickupKinds();
    // An object is used as it stands; otherwise the node's string names the content file to load.
    const engine::JsonNode j = node.IsObject() ? node : engine::Content::Load(node.AsString());
    // Read before the creatures, because their health and damage scales are applied while their
    // templates load.
    const WaveScale scale = LoadDifficulty(j, difficulty);
    if (j.Has("creatures")) {
        Ai::RegisterAiContent();
        Ai::LoadCreatures(scene, j["creatures"], scale.strength);
    }
    if (j.Has("pickups")) {
        const engine::JsonNode file = engine::Content::Load(j.String("pickups"));
        Level::LoadTemplates(scene, file["templates"]);
    }
    if (j.Has("templates")) Level::LoadTemplates(scene, j["templates"]);

    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    if (!pools) j.Fail("the level has no PoolManager for the waves' pools");
    // Comes after the templates above, and before the spawner, waves, shooter and loot, which
    // check pool names.
    if (j.Has("pools")) LoadPools(scene, *pools, j["pools"]);

    engine::GameObject& level = scene.CreateObject("Waves");
    auto& spawner = level.AddComponent<SpawnManager>();
    auto& director = level.AddComponent<WaveDirector>();
    director.spawner = &spawner;
    engine::GameObject* start = scene.Find("PlayerStart");
    // Map objects scatter around "PlayerStart" when the scene has one, else around the new "Waves"
    // object.
    LoadSpawner(spawner, *pools, j["spawner"], start ? &start->transform() : &level.transform());
    LoadWaveTable(spawner, director, *pools, j["waves"], scale);
    director.WarningLead = j.FloatOr("warningLead", 10, 0, 3600);
    if (j.Has("shooter")) LoadShooter(director.shooter, *pools, j["shooter"]);
    if (j.Has("loot")) LoadLootTables(director, *pools, j["loot"]);

    std::vector<LevelManager::LevelManager*> managers =
        scene.FindObjectsOfType<LevelManager::LevelManager>(true);
    // Reuses the first manager found and creates one only when the scene has none, so the rescue
    // time is set on an existing manager too.
    LevelManager::LevelManager* manager =
        managers.empty() ? &scene.CreateObject("LevelManager").AddComponent<LevelManager::LevelManager>()
                         : managers[0];
    manager->RescueTime = j.Float("rescueMinutes", 0.1f, 600);
    // A sound already set on the manager wins over the content's.
    if (manager->SuccessSound.empty()) manager->SuccessSound = j.String("successSound", "");
    director.levelManager = manager;
    // Must stay ahead of BuildPanels, which makes its own countdown only while this is unset.
    if (std::vector<Other::Countdown*> clocks = scene.FindObjectsOfType<Other::Countdown>(true);
        !clocks.empty())
        director.countdown = clocks[0];
    if (j.Has("ui")) BuildPanels(scene, director, j["ui"]);
    // Covers both a countdown from the scene and one just made by the panels. It gets the
    // manager's rescue time so that the two agree; without either, the manager is left unlinked.
    if (Other::Countdown* c = director.countdown.Get()) {
        c->RescueTime = manager->RescueTime;
        manager->countdown = c;
    }
    return director;
}

} // namespace Quarn::Spawn
