/*
 * Turns a level's JSON description into scene objects. BuildLevelFile loads the file and wraps
 * BuildLevel in a check for unread members, and BuildLevel works through the sections in a fixed
 * order, because later ones look up what earlier ones made. Layer names come first, since factions
 * and the world pointer resolve names through them; templates precede pools, and pools precede the
 * named pool fields. The helpers in the unnamed namespace each read one section and report bad
 * content through Fail on the JSON node at fault.
 */
#include "game/Level/LevelBuilder.h"

#include "engine/core/Layers.h"
#include "engine/pointer/WorldRaycaster.h"
#include "engine/pool/ObjectPool.h"
#include "game/Ai/Creatures.h"
#include "game/Factions/FactionsManager.h"
#include "game/Level/BaseBuilder.h"
#include "game/Level/InteractionBuilder.h"
#include "game/Level/MusicBuilder.h"
#include "game/Level/PlayerBuilder.h"
#include "game/Level/ShellBuilder.h"
#include "game/Level/TemplateKinds.h"
#include "game/Level/WorldBuilder.h"
#include "game/Level/ZoomBuilder.h"
#include "game/Level/WorldEventsBuilder.h"
#include "game/Spawn/LevelWaves.h"
#include "game/Ui/BuildingScreens.h"
#include "game/Ui/Hud.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBank.h"
#include "engine/tween/Tween.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Manager/TagLayerManager.h"
#include "game/Ui/ScreenshotHandler.h"

#include <map>
#include <set>

namespace Quarn::Level {
namespace {

// Keys are layer numbers and values are their names. The names live in the static Layers table,
// which MaskOf and LoadFactions later search, so this must run before them.
void LoadLayers(const engine::JsonNode& layers) {
    std::set<std::string> seen;
    for (const auto& [key, value] : layers.Members()) {
        size_t used = 0;
        int layer = -1;
        try {
            // stoi stops at the first character that isn't a digit, so "12abc" gives 12 with used
            // at 2 and fails the size test below. A key such as "abc" throws, leaving layer at -1.
            // An empty key also throws, and there used equals the size 0, so only the range test
            // catches it.
            layer = std::stoi(key, &used);
        } catch (...) {
        }
        if (used != key.size() || layer < 8 || layer > 31) value.Fail("layer numbers must be 8 to 31");
        std::string name = value.AsString();
        if (name.empty() || !seen.insert(name).second) value.Fail("layer names must be unique and not empty");
        engine::Layers::SetName(layer, name);
    }
}

// Combines the named layers into one mask. An unknown name fails rather than being skipped, and an
// empty list gives the default mask, which a caller that needs at least one layer must check for
// itself.
engine::LayerMask MaskOf(const engine::JsonNode& names) {
    engine::LayerMask mask;
    for (const engine::JsonNode& n : names.Elements()) {
        int layer = engine::Layers::NameToLayer(n.AsString());
        if (layer < 0) n.Fail("no layer is named \"" + n.AsString() + "\"");
        mask = mask | engine::LayerMask::Of(layer);
    }
    return mask;
}

// Each tag is read without a default, so a level has to spell out all nine.
void LoadSurfaceTags(Manager::TagLayerManager& tags, const engine::JsonNode& j) {
    tags.WoodTag = j.String("WoodTag");
    tags.DirtTag = j.String("DirtTag");
    tags.ConcreteTag = j.String("ConcreteTag");
    tags.BrickTag = j.String("BrickTag");
    tags.MetalTag = j.String("MetalTag");
    tags.RockTag = j.String("RockTag");
    tags.BloodTag = j.String("BloodTag");
    tags.WaterTag = j.String("WaterTag");
    tags.GrassTag = j.String("GrassTag");
}

void LoadFactions(Factions::FactionsManager& manager, const engine::JsonNode& list) {
    for (const engine::JsonNode& f : list.Elements()) {
        Factions::Faction record;
        // The chosen name's result is cast straight to the enum, so the order of this list has to
        // stay in step with the enumerators of Factions.
        record.factions =
            static_cast<Factions::Factions>(f["faction"].AsChoice({"Enemy", "Companion", "Player", "PlayerBuilding"}));
        record.BelongFaction = f.String("layer");
        // The record keeps the layer's name, not its number, so the lookup here serves only to
        // reject a name that no layer has.
        if (engine::Layers::NameToLayer(record.BelongFaction) < 0)
            f["layer"].Fail("no layer is named \"" + record.BelongFaction + "\"");
        record.EnmityFaction = MaskOf(f["enemies"]);
        // "friends" may be left out and then gives an empty mask, while "enemies" is read without
        // such a fallback.
        record.FriendlyFaction = f.Has("friends") ? MaskOf(f["friends"]) : engine::LayerMask{};
        manager.AllFactions.push_back(record);
    }
}

// Creates one child object with an ObjectPool per entry. They must sit under the manager's
// transform, because BuildLevel gathers the pools by searching the manager's children.
void LoadPools(engine::Scene& scene, Manager::PoolManager& manager, const engine::JsonNode& list) {
    for (const engine::JsonNode& p : list.Elements()) {
        std::string name = p.String("name");
        std::string templateName = p.String("template");
        const engine::Template* t = scene.Templates().Find(templateName);
        if (!t) p["template"].Fail("no template is named \"" + templateName + "\"");
        int capacity = p.Int("capacity", 1, 100000);
        // Prewarm defaults to 0 and is bounded by this pool's own capacity: with a capacity of 50,
        // a prewarm of 60 is rejected.
        int prewarm = p.IntOr("prewarm", 0, 0, capacity);
        engine::GameObject& go = scene.CreateObject(name, &manager.transform());
        auto& pool = go.AddComponent<engine::ObjectPool>();
        pool.Configure(*t, capacity, prewarm);
    }
}

// Points the manager's named fields at pools by way of a table of member pointers. The pools are
// looked up by name, so the manager's registry has to be filled first. Fields the level doesn't
// mention are left as they were.
void AssignPoolFields(Manager::PoolManager& manager, const engine::JsonNode& fields) {
    using Field = Manager::PoolManager::Pool Manager::PoolManager::*;
    // The keys are part of the content format and must match the level files letter for letter,
    // odd spellings included. A new pool field can't be set from content until it has a row here.
    static const std::map<std::string, Field, std::less<>> table = {
        {"BulletPool", &Manager::PoolManager::BulletPool},
        {"MuzzlePool", &Manager::PoolManager::MuzzlePool},
        {"WoodImpact", &Manager::PoolManager::WoodImpact},
        {"DirtImpact", &Manager::PoolManager::DirtImpact},
        {"ConcreteImpact", &Manager::PoolManager::ConcreteImpact},
        {"BrickImpact", &Manager::PoolManager::BrickImpact},
        {"MetalImpact", &Manager::PoolManager::MetalImpact},
        {"RockImpact", &Manager::PoolManager::RockImpact},
        {"BloodImpact", &Manager::PoolManager::BloodImpact},
        {"GlassImpact", &Manager::PoolManager::GlassImpact},
        {"SlotUiPool", &Manager::PoolManager::SlotUiPool},
        {"Dinosaur", &Manager::PoolManager::Dinosaur},
        {"NoramelDamageVFXPoo", &Manager::PoolManager::NoramelDamageVFXPoo},
        {"SeriousDamageVFXPool", &Manager::PoolManager::SeriousDamageVFXPool},
        {"BuildingReBackVFXPool", &Manager::PoolManager::BuildingReBackVFXPool},
        {"BuildingRepairVFXPool", &Manager::PoolManager::BuildingRepairVFXPool},
        {"BuildingDestoryVFXPool", &Manager::PoolManager::BuildingDestoryVFXPool},
    };
    for (const auto& [field, value] : fields.Members()) {
        auto it = table.find(field);
        if (it == table.end()) value.Fail("PoolManager has no pool field \"" + field + "\"");
        engine::ObjectPool* pool = manager.GetPoolgByName(value.AsString());
        if (!pool) value.Fail("no pool is named \"" + value.AsString() + "\"");
        manager.*(it->second) = pool;
    }
}

// Taps that no UI element takes go on into the world, to the creatures on these layers.
void BuildWorldPointer(engine::Scene& scene, const engine::JsonNode& j) {
    const engine::LayerMask mask = MaskOf(j["layers"]);
    if (mask == engine::LayerMask::None()) j["layers"].Fail("expected at least one layer name");
    scene.CreateObject("WorldPointer").AddComponent<engine::WorldRaycaster>().eventMask = mask;
}

} // namespace

void BuildLevel(engine::Scene& scene, const engine::JsonNode& level, const LevelOptions& options) {
    // The layer table outlives a scene, so names set by a previous level are cleared before this
    // one adds its own.
    engine::Layers::ResetToDefaults();
    if (level.Has("layers")) LoadLayers(level["layers"]);
    // Every kind a template may name is known before the first template is read, so that the first
    // level of the process accepts the same content as any later one.
    Ai::RegisterAiContent();
    Spawn::RegisterPickupKinds();
    RegisterWorldKinds();
    if (level.Has("templates")) LoadTemplates(scene, level["templates"]);

    // The scope lasts until the function returns, so every object created below is built inside
    // it. Templates are loaded before it opens.
    engine::Scene::BuildScope scope(scene);
    engine::GameObject& managers = scene.CreateObject("GameManager");
    auto& tags = managers.AddComponent<Manager::TagLayerManager>();
    // Unlike most sections, this one is read without a Has test.
    LoadSurfaceTags(tags, level["surfaceTags"]);
    auto& game = managers.AddComponent<Manager::GameManager>();
    game.tagLayerManager = &tags;
    game.levelName = level.TextOr("name", "", 40);
    // In every program, so that a windowed game and its headless replay hold the same objects.
    ScreenshotHandler::AddToScene(scene);

    auto& factions = scene.CreateObject("FactionsManager").AddComponent<Factions::FactionsManager>();
    if (level.Has("factions")) LoadFactions(factions, level["factions"]);

    auto& pools = scene.CreateObject("PoolManager").AddComponent<Manager::PoolManager>();
    if (level.Has("pools")) LoadPools(scene, pools, level["pools"]);
    // The registry fills itself when it wakes; the named fields need it now.
    pools.objectPools.clear();
    // Finds the pools LoadPools has just parented here. The list is cleared first so that no pool
    // is entered twice.
    for (engine::ObjectPool* p : pools.gameObject().GetComponentsInChildren<engine::ObjectPool>(false))
        pools.objectPools.emplace_back(p);
    if (level.Has("poolFields")) AssignPoolFields(pools, level["poolFields"]);

    if (level.Has("sounds")) {
        // The bank is filled completely before the audio manager receives it. Without a "sounds"
        // section the manager's bank is left alone.
        auto bank = std::make_shared<engine::SoundBank>();
        bank->LoadContentFolder(level.String("sounds"));
        scene.Service<engine::AudioManager>().SetBank(bank);
    }
    if (level.Has("world")) BuildWorld(scene, level["world"]);
    // BuildInteraction further down requires the player, so a level with an "interaction" section
    // needs a "player" section too.
    if (level.Has("player")) BuildPlayer(scene, level["player"]);
    if (level.Has("waves")) Spawn::BuildWaves(scene, level["waves"], options.difficulty);
    if (level.Has("base")) BuildBase(scene, level["base"]);
    // Runs whether or not the level has a HUD; the returned manager isn't needed here.
    engine::TweenManager::Of(scene);
    if (level.Has("hud")) {
        const engine::JsonNode hudFile = level["hud"];
        Ui::BuildHudFile(scene, hudFile.AsString());
    }
    // After the HUD, whose sprites the screens use.
    if (level.Has("interaction")) BuildInteraction(scene, level["interaction"]);
    if (level.Has("shell")) BuildShellFile(scene, level.String("shell"), {options.tutorial, options.keepScreen});
    if (level.Has("buildingScreens")) Ui::BuildBuildingScreensFile(scene, level.String("buildingScreens"));
    if (level.Has("worldPointer")) BuildWorldPointer(scene, level["worldPointer"]);
    if (level.Has("zoom")) BuildZoom(scene, level["zoom"]);
    if (level.Has("music")) BuildMusic(scene, level["music"]);
    if (level.Has("worldEvents")) BuildWorldEventsFile(scene, level.String("worldEvents"));
}

// The check is created before the load and finished after the build, so it spans all reading in
// between. It also catches misspelled optional sections: "wavs" would make Has("waves") false and
// silently build no waves, but as a member nobody reads it is reported by Finish. Calling
// BuildLevel directly goes without this.
void BuildLevelFile(engine::Scene& scene, const std::string& relativePath, const LevelOptions& options) {
    // Every file the level reads is read whole before the first frame: a member nothing reads is an error.
    engine::ContentCheck check;
    BuildLevel(scene, engine::Content::Load(relativePath), options);
    check.Finish();
}

} // namespace Quarn::Level
