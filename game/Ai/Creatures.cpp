/*
 * Turns JSON descriptions of creatures into templates that build complete game objects.
 * ReadCreature checks a description and fills a CreatureSpec, which the build closures then share,
 * and BuildCreature makes one object from it at each call. A description arrives either through
 * MakeCreature, which returns a builder, or through LoadCreatures and AddCreature, which also
 * scale enemies by the given strength and store the builder under the creature's name. Both ways
 * call RegisterAiContent before reading. The label layouts are kept for the whole process, while
 * the count of built creatures belongs to the scene.
 */
#include "game/Ai/Creatures.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiBuilder.h"
#include "game/Ai/AiBase.h"
#include "game/Ai/BloodBarUi.h"
#include "game/Ai/FootstepAI.h"
#include "game/Ai/NavMover.h"
#include "game/Ai/QAIBase.h"
#include "game/Level/TemplateKinds.h"
#include "game/Loots/AiLoot.h"
#include "game/Manager/GameManager.h"
#include "game/Tasks/QTasks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace Quarn::Ai {
namespace {

// Keys of the two shared label templates in a scene's library; AddLabelTemplates stores them and
// BuildCreature looks them up.
const char* const kNameLabelTemplate = "AiNameLabel";
const char* const kBloodBarTemplate = "AiBloodBar";

using Part = CreaturePart;

// How many creatures this scene has built: the count belongs to the level, so that a level played
// again in the same process spreads its creatures' pauses exactly as it did the first time.
struct BuiltCreatures : engine::SceneService {
    explicit BuiltCreatures(engine::Scene&) {}
    // Read before it is raised, so the first creature built in a scene gets 0.
    uint32_t count = 0;
};

// Everything a creature description says, read and checked once at load.
struct CreatureSpec {
    std::string AIname, AIIcon;
    AICharacterType type = AICharacterType::Dinosaur;
    Factions::Factions faction = Factions::Factions::Enemy;
    AIMission mission = AIMission::AttackToTarget;
    TargetCheckMode checkMode = TargetCheckMode::Closer;
    // The numbers on these lines are overwritten by ReadCreature, which repeats the defaults as
    // its own fallbacks, so a changed default must be changed there too. MaxHealth has no fallback
    // there.
    float MaxHealth = 100, DeadHideTime = 3, WalkSpeed = 1.5f, RunSpeed = 4, RotateSpeed = 360,
          Acceleration = 8;
    float ArriveDistance = 1.5f, DetectionRadius = 10, FlameUpdate = 60, FollowArriveDistance = 2,
          StartFollowDistance = 5, HitEffectScale = 1;
    bool OpenCombatSystem = true;
    std::string HitEffectPool, AttackSound, FootstepSound, RoarSound;
    // A creature with its own step clips: its animator's step events call QPlayFootsteps, which plays one
    // of these (clip ids of the level's sound banks) from a source on the creature.
    std::vector<std::string> footstepClips;
    // These three are used only when footstepClips is not empty.
    float footstepVolume = 1, footstepMinDistance = 1, footstepMaxDistance = 20;
    // ReadCreature passes the offsets and colours declared here as its fallbacks, so for these the
    // value here is the one that counts.
    engine::Vector3 hitPoint{0, 1, 0}, NameUiOffest{0, 2.2f, 0}, BloodBarOffest{0, 2.0f, 0};
    engine::Color NameColor = engine::Color::White(), BloodBarEnmityColor = engine::Color::Hex(0xe0483a),
                  BloodBarCompanionColor = engine::Color::Hex(0x4fc35a);
    std::vector<AttackType> attacks;
    // Not a member of the description: it stays 1 unless AddCreature sets it for an enemy.
    float VehicleDamageScale = 1;
    std::vector<Loots::AiRandomLoot> loot;
    float bodyRadius = 0.4f, bodyHeight = 1.6f, bodyCenterY = 0.8f;
    float navRadius = 0.4f;
    // The controller and tree are read-only assets that every creature built from this spec
    // shares.
    std::shared_ptr<const engine::AnimatorController> controller;
    std::shared_ptr<const engine::bt::BehaviorTreeAsset> tree;
    std::vector<Part> model;
    std::shared_ptr<const nlohmann::json> nameLabel, bloodBar;
};

// Fails at the first member outside the allowed list, on that member's own node so that the error
// names its path. Without this a misspelt optional member would quietly leave its default in
// place.
void RejectUnknown(const engine::JsonNode& node, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : node.Members())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            value.Fail("unknown member \"" + key + "\"");
}

std::vector<AttackType> ReadAttacks(const engine::JsonNode& list) {
    if (list.Size() == 0) list.Fail("a creature needs at least one attack");
    std::vector<AttackType> attacks;
    for (const engine::JsonNode& a : list.Elements()) {
        RejectUnknown(a, {"AttackAnimationId", "DamageRange", "AttackCd", "AttackWeight"});
        AttackType t;
        t.AttackAnimationId = a.FloatOr("AttackAnimationId", 0);
        t.DamageRange = a["DamageRange"].AsVector2();
        // Equal bounds pass. Since the upper bound is exclusive, [10, 15] stands for whole damages
        // from 10 to 14.
        if (t.DamageRange.x < 0 || t.DamageRange.y < t.DamageRange.x)
            a["DamageRange"].Fail("expected [low, high] with 0 <= low <= high");
        t.AttackCd = a.FloatOr("AttackCd", 1, 0.05f, 600);
        // A weight of at least 1 keeps the total weight of a creature's attacks above zero.
        t.AttackWeight = a.IntOr("AttackWeight", 1, 1, 1000000);
        attacks.push_back(t);
    }
    return attacks;
}

// Unlike the attacks, the list may be empty and a weight may be 0.
std::vector<Loots::AiRandomLoot> ReadLoot(const engine::JsonNode& list) {
    std::vector<Loots::AiRandomLoot> loot;
    for (const engine::JsonNode& l : list.Elements()) {
        RejectUnknown(l, {"LootPoolName", "Weight"});
        Loots::AiRandomLoot entry;
        entry.LootPoolName = l.String("LootPoolName");
        entry.Weight = l.Int("Weight", 0, 1000000);
        loot.push_back(entry);
    }
    return loot;
}

} // namespace

// Reads the parts in file order. Parts of one colour share a material within a single call;
// separate calls share nothing.
std::vector<CreaturePart> ReadCreatureModel(const engine::JsonNode& list) {
    if (list.Size() == 0) list.Fail("a creature needs at least one model part");
    std::map<uint32_t, std::shared_ptr<engine::Material>> materials;
    std::vector<Part> parts;
    for (const engine::JsonNode& p : list.Elements()) {
        RejectUnknown(p, {"name", "shape", "at", "scale", "rotation", "color"});
        Part part;
        part.name = p.String("name", "Part");
        // The position of the word in this list is cast to the enum, so the list must keep the
        // order of PrimitiveType.
        part.shape = static_cast<engine::PrimitiveType>(
            p["shape"].AsChoice({"Cube", "Sphere", "Capsule", "Cylinder", "Cone", "Plane"}));
        part.at = p.Vec3Or("at", {});
        // The lower limit keeps zero and negative scales out, which would flatten or mirror a
        // part.
        part.scale = p.Has("scale") ? p["scale"].AsVector3(0.001f, 1000) : engine::Vector3{1, 1, 1};
        part.rotation = p.Vec3Or("rotation", {});
        const engine::Color c = p.ColorOr("color", engine::Color::White());
        // Packs the colour into one number, a byte per channel from red down to alpha: opaque red
        // (1, 0, 0, 1) gives 0xFF0000FF. Fractions are cut, so 0.5 becomes 127, and colours that
        // differ by less than a step share the material of whichever came first.
        const uint32_t key = (uint32_t(c.r * 255) << 24) | (uint32_t(c.g * 255) << 16) |
                             (uint32_t(c.b * 255) << 8) | uint32_t(c.a * 255);
        auto& shared = materials[key];
        if (!shared) shared = engine::Material::Create(c);
        part.material = shared;
        parts.push_back(std::move(part));
    }
    return parts;
}

// Hangs all parts under one child named "Model", which keeps the meshes apart from the components
// on the parent. The materials come with the parts; none is created here.
engine::GameObject& BuildCreatureModel(engine::Scene& scene, engine::Transform& parent,
                                       const std::vector<CreaturePart>& parts) {
    engine::GameObject& model = scene.CreateObject("Model", &parent);
    for (const CreaturePart& p : parts)
        engine::AddPrimitivePart(model, p.name, p.shape, p.at, p.scale, p.material,
                                 engine::Quaternion::Euler(p.rotation));
    return model;
}

namespace {

// Builds both labels once, off the level, so that a broken label stops the load rather than the game at
// the first spawn; every member of them must be one the UI reads.
void CheckLabels(const nlohmann::json& name, const nlohmann::json& bar) {
    // A throwaway scene: whatever is built in it goes when the function returns or throws.
    engine::Scene probe("CreatureLabels");
    const engine::JsonNode nameNode(name, engine::Content::Root() / "creatures/ui/labels.json", "$.nameLabel");
    engine::BuildUi(probe, nameNode, nullptr);
    // Has to follow BuildUi, because it reports the members that building did not read.
    nameNode.CheckAllRead();
    nlohmann::json layout = bar;
    // "fill" is this loader's own addition and not part of a UI node, so it is taken out of a copy
    // before building; left in, it would count as an unread member.
    layout.erase("fill");
    const engine::JsonNode barNode(bar, nameNode.file(), "$.bloodBar");
    // Carries the same file and path as the original node, so errors in the copy still point at
    // the real place.
    const engine::JsonNode layoutNode(layout, nameNode.file(), "$.bloodBar");
    engine::GameObject& built = engine::BuildUi(probe, layoutNode, nullptr);
    layoutNode.CheckAllRead();
    // FindUiPath itself throws when the path leads nowhere; this test catches a path that leads to
    // an object without an image.
    if (!engine::FindUiPath(built, barNode.String("fill"), barNode["fill"]).GetComponent<engine::Image>())
        barNode["fill"].Fail("the fill must be an image");
}

// The name label and health bar that every creature floats over itself.
void LoadLabels(CreatureSpec& spec) {
    // Read once per process and then shared by every spec, so later creatures neither load nor
    // check the labels again.
    static std::shared_ptr<const nlohmann::json> nameLabel, bloodBar;
    if (!nameLabel) {
        const engine::JsonNode labels = engine::Content::Load("creatures/ui/labels.json");
        RejectUnknown(labels, {"nameLabel", "bloodBar"});
        // Own copies, because the loaded document is local to this block while the templates need
        // the layouts long after it.
        auto name = std::make_shared<const nlohmann::json>(labels["nameLabel"].raw());
        auto bar = std::make_shared<const nlohmann::json>(labels["bloodBar"].raw());
        if (!labels["bloodBar"].Has("fill"))
            labels["bloodBar"].Fail("needs \"fill\": the path of its fill image");
        CheckLabels(*name, *bar);
        // Stored only after the check has passed. If it throws, both pointers stay null and the
        // next creature tries the load again.
        nameLabel = name;
        bloodBar = bar;
    }
    spec.nameLabel = nameLabel;
    spec.bloodBar = bloodBar;
}

// Reads one description into a fresh spec and throws ContentError at the first thing wrong. "kind"
// and "name" are let through but not read here; AddCreature reads the name.
std::shared_ptr<CreatureSpec> ReadCreature(const engine::JsonNode& j) {
    RejectUnknown(j, {"kind",
                      "name",
                      "AIname",
                      "AIIcon",
                      "aICharacterType",
                      "faction",
                      "aIMission",
                      "targetCheckMode",
                      "MaxHealth",
                      "DeadHideTime",
                      "WalkSpeed",
                      "RunSpeed",
                      "RotateSpeed",
                      "Acceleration",
                      "ArriveDistance",
                      "DetectionRadius",
                      "FlameUpdate",
                      "FollowArriveDistance",
                      "StartFollowDistance",
                      "OpenCombatSystem",
                      "HitEffectPool",
                      "HitEffectScale",
                      "hitPoint",
                      "AttackSound",
                      "FootstepSound",
                      "RoarSound",
                      "footsteps",
                      "NameColor",
                      "NameUiOffest",
                      "BloodBarOffest",
                      "BloodBarEnmityColor",
                      "BloodBarCompanionColor",
                      "attackTypes",
                      "loot",
                      "body",
                      "animator",
                      "tree",
                      "model"});
    auto spec = std::make_shared<CreatureSpec>();
    CreatureSpec& s = *spec;
    s.AIname = j.String("AIname");
    s.AIIcon = j.String("AIIcon", "");
    // Here and in the choices below, the word's position becomes the enum value: "Human" is at
    // index 1 and so gives AICharacterType::Human. Reordering a list or its enum alone would
    // silently change what files mean.
    s.type = static_cast<AICharacterType>(j["aICharacterType"].AsChoice({"Dinosaur", "Human", "Animal"}));
    // Without this member the creature stays an Enemy, which also makes it subject to the strength
    // scaling in AddCreature.
    if (j.Has("faction"))
        s.faction = static_cast<Factions::Factions>(
            j["faction"].AsChoice({"Enemy", "Companion", "Player", "PlayerBuilding"}));
    if (j.Has("aIMission"))
        s.mission = static_cast<AIMission>(
            j["aIMission"].AsChoice({"AttackToTarget", "TargetPosition", "AttackToPosition", "RandomWander",
                                     "Follow", "DefendPosition"}));
    if (j.Has("targetCheckMode"))
        s.checkMode = static_cast<TargetCheckMode>(j["targetCheckMode"].AsChoice({"Closer", "Random"}));
    s.MaxHealth = j.Float("MaxHealth", 1, 1e6f);
    s.DeadHideTime = j.FloatOr("DeadHideTime", 3, 0, 600);
    s.WalkSpeed = j.FloatOr("WalkSpeed", 1.5f, 0.01f, 100);
    s.RunSpeed = j.FloatOr("RunSpeed", 4, 0.01f, 100);
    s.RotateSpeed = j.FloatOr("RotateSpeed", 360, 1, 10000);
    s.Acceleration = j.FloatOr("Acceleration", 8, 0.01f, 1000);
    s.ArriveDistance = j.FloatOr("ArriveDistance", 1.5f, 0.01f, 100);
    s.DetectionRadius = j.FloatOr("DetectionRadius", 10, 0.1f, 500);
    s.FlameUpdate = j.FloatOr("FlameUpdate", 60, 1, 100000);
    s.FollowArriveDistance = j.FloatOr("FollowArriveDistance", 2, 0, 100);
    s.StartFollowDistance = j.FloatOr("StartFollowDistance", 5, 0, 100);
    s.OpenCombatSystem = j.Bool("OpenCombatSystem", true);
    s.HitEffectPool = j.String("HitEffectPool", "");
    s.HitEffectScale = j.FloatOr("HitEffectScale", 1, 0.01f, 100);
    s.hitPoint = j.Vec3Or("hitPoint", s.hitPoint);
    s.AttackSound = j.String("AttackSound", "");
    s.FootstepSound = j.String("FootstepSound", "");
    s.RoarSound = j.String("RoarSound", "");
    s.NameColor = j.ColorOr("NameColor", s.NameColor);
    s.NameUiOffest = j.Vec3Or("NameUiOffest", s.NameUiOffest);
    s.BloodBarOffest = j.Vec3Or("BloodBarOffest", s.BloodBarOffest);
    s.BloodBarEnmityColor = j.ColorOr("BloodBarEnmityColor", s.BloodBarEnmityColor);
    s.BloodBarCompanionColor = j.ColorOr("BloodBarCompanionColor", s.BloodBarCompanionColor);
    s.attacks = ReadAttacks(j["attackTypes"]);
    if (j.Has("loot")) s.loot = ReadLoot(j["loot"]);

    // The body object is required, though each of its members has a fallback.
    const engine::JsonNode body = j["body"];
    RejectUnknown(body, {"radius", "height", "navRadius"});
    s.bodyRadius = body.FloatOr("radius", 0.4f, 0.05f, 20);
    s.bodyHeight = body.FloatOr("height", 1.6f, 0.1f, 40);
    // Half the height puts the foot of the capsule at the creature's origin: a height of 1.6
    // centred at 0.8 spans 0 to 1.6.
    s.bodyCenterY = s.bodyHeight * 0.5f;
    // Falls back to the body radius, so that must be read first: a radius of 0.6 with no navRadius
    // gives 0.6 for both.
    s.navRadius = body.FloatOr("navRadius", s.bodyRadius, 0.05f, 20);

    s.controller = engine::AnimatorController::LoadContent(j.String("animator", "anim/agent.json"));
    // The attack state and its strike event: without them the creature never deals a bite.
    const int attack = s.controller->layers().empty() ? -1 : s.controller->layers()[0].FindState("NormalAttack");
    // The index is -1 both for a controller without layers and for one whose first layer lacks the
    // state. Failing here keeps the lookup below from using a negative index.
    if (attack < 0) j["animator"].Fail("the controller has no state \"NormalAttack\" on its first layer");
    const auto& strikes = s.controller->layers()[0].states[static_cast<size_t>(attack)].events;
    // One matching event is enough; the state may hold others beside it.
    if (std::none_of(strikes.begin(), strikes.end(),
                     [](const engine::AnimEvent& e) { return e.function == "AttackAnimationEvent"; }))
        j["animator"].Fail("the controller's \"NormalAttack\" state has no \"AttackAnimationEvent\" event");
    if (j.Has("footsteps")) {
        const engine::JsonNode steps = j["footsteps"];
        RejectUnknown(steps, {"clips", "volume", "minDistance", "maxDistance"});
        const engine::JsonNode clips = steps["clips"];
        if (clips.Size() == 0) clips.Fail("a creature's own footsteps need at least one clip");
        for (const engine::JsonNode& clip : clips.Elements())
            s.footstepClips.push_back(clip.AsString());
        s.footstepVolume = steps.FloatOr("volume", 1, 0, 4);
        s.footstepMinDistance = steps.FloatOr("minDistance", 1, 0.01f, 1000);
        // The minimum distance just read is the lower limit here, so a file that writes a
        // maxDistance below its minDistance is refused.
        s.footstepMaxDistance = steps.FloatOr("maxDistance", 20, s.footstepMinDistance, 1000);
    }
    // Own step clips and step events that play them come together: either alone is a silent creature.
    bool ownSteps = false;
    // Looks through every state of every layer, unlike the attack check, which looks at the first
    // layer only.
    for (const engine::AnimLayer& layer : s.controller->layers())
        for (const engine::AnimState& state : layer.states)
            for (const engine::AnimEvent& e : state.events)
                ownSteps = ownSteps || e.function == "QPlayFootsteps";
    if (ownSteps && s.footstepClips.empty())
        j["animator"].Fail("the controller's steps call \"QPlayFootsteps\" but the creature has no \"footsteps\"");
    if (!ownSteps && !s.footstepClips.empty())
        j["footsteps"].Fail("the creature's controller has no \"QPlayFootsteps\" event to play these steps");
    s.tree = engine::bt::BehaviorTreeAsset::LoadContent(j.String("tree", "bt/enemy.json"));
    s.model = ReadCreatureModel(j["model"]);
    // Comes last, so a broken label file is reported only once the creature's own description has
    // passed.
    LoadLabels(s);
    return spec;
}

// The label and bar templates, added to the scene the first time a creature needs them.
void AddLabelTemplates(engine::Scene& scene, const CreatureSpec& s) {
    engine::TemplateLibrary& library = scene.Templates();
    // Every build calls this function, so the lookup is what keeps a template from being added
    // twice to one scene.
    if (!library.Find(kNameLabelTemplate)) {
        // The closure holds its own share of the layout, so the template does not depend on the
        // spec that first brought it.
        auto json = s.nameLabel;
        library.Add(kNameLabelTemplate, [json](engine::Scene& sc) -> engine::GameObject& {
            return engine::BuildUi(sc, engine::JsonNode(*json, "creatures/ui/labels.json", "$.nameLabel"),
                                   nullptr);
        });
    }
    if (!library.Find(kBloodBarTemplate)) {
        auto json = s.bloodBar;
        library.Add(kBloodBarTemplate, [json](engine::Scene& sc) -> engine::GameObject& {
            // Keeps "fill" readable through this node while the layout copy below loses it, as in
            // CheckLabels.
            const engine::JsonNode node(*json, "creatures/ui/labels.json", "$.bloodBar");
            nlohmann::json layout = *json;
            layout.erase("fill");
            engine::GameObject& bar =
                engine::BuildUi(sc, engine::JsonNode(layout, node.file(), node.path()), nullptr);
            auto& ui = bar.AddComponent<Ui::BloodBarUi>();
            // CheckLabels has already proved that this path leads to an image, so a wrong path
            // stops the load and not a spawn.
            ui.BloodBarColor =
                engine::FindUiPath(bar, node.String("fill"), node["fill"]).GetComponent<engine::Image>();
            return bar;
        });
    }
}

// Builds one creature from a checked spec. The collider, agent, animator, tree and loot are added
// before QAIBase, because its fields are then pointed at them.
engine::GameObject& BuildCreature(engine::Scene& scene, const CreatureSpec& s) {
    // Needed even after AddCreature has done it: a builder from MakeCreature comes here without
    // that step, and the two prefab lookups further down would find nothing.
    AddLabelTemplates(scene, s);
    engine::TemplateLibrary& library = scene.Templates();
    engine::GameObject& root = scene.CreateObject("Creature");
    // A creature bleeds: shots at it show the level's blood impact and sound.
    if (const Manager::GameManager* game = Manager::GameManager::Instance)
        if (const Manager::TagLayerManager* tags = game->tagLayerManager.Get(); tags && !tags->BloodTag.empty())
            root.SetTag(tags->BloodTag);
    BuildCreatureModel(scene, root.transform(), s.model);
    // A child object, so the point moves and turns with the creature.
    engine::GameObject& hitPoint = scene.CreateObject("HitPoint", &root.transform());
    hitPoint.transform().SetLocalPosition(s.hitPoint);

    auto& body = root.AddComponent<engine::CapsuleCollider>();
    body.SetRadius(s.bodyRadius);
    body.SetHeight(s.bodyHeight);
    body.SetCenter({0, s.bodyCenterY, 0});

    auto& nav = root.AddComponent<engine::NavAgent>();
    engine::NavAgentParams params;
    // The agent starts at walking speed; the running speed is only handed to QAIBase.
    params.speed = s.WalkSpeed;
    params.angularSpeed = s.RotateSpeed;
    params.acceleration = s.Acceleration;
    params.radius = s.navRadius;
    nav.SetParams(params);
    root.AddComponent<NavMover>().agent = &nav;

    auto& animator = root.AddComponent<engine::Animator>(s.controller);
    auto& tree = root.AddComponent<engine::bt::BehaviorTree>(s.tree);
    // A wave's creatures all start thinking on the same frame; pauses of slightly different lengths
    // spread their searches over the frames instead of piling them onto one. No random draw is spent,
    // so building creatures never shifts the game's random sequence.
    const uint32_t built = scene.Service<BuiltCreatures>().count++;
    // Keeps the fractional part of the product, which scatters neighbouring numbers over 0 to 1.
    // Creatures 0, 1, 2 and 3 get about 0, 0.618, 0.236 and 0.854, and so think times of about
    // 0.2, 0.262, 0.224 and 0.285.
    const float spread = std::fmod(static_cast<float>(built) * 0.618034f, 1.0f);
    // A tree that declares no ThinkTime is left alone. The value stays between 0.2 and 0.3.
    if (tree.GetVariable("ThinkTime")) tree.SetVariableValue("ThinkTime", 0.2f + 0.1f * spread);
    auto& loot = root.AddComponent<Loots::AiLoot>();
    loot.AiRandoms = s.loot;

    auto& ai = root.AddComponent<QAIBase>();
    ai.AIname = s.AIname;
    ai.AIIcon = s.AIIcon;
    ai.aICharacterType = s.type;
    // Starts at full health, with any enemy scaling already in the spec's number.
    ai.MaxHealth = ai.CurHealth = s.MaxHealth;
    ai.collider = &body;
    ai.DeadHideTime = s.DeadHideTime;
    ai.WalkSpeed = s.WalkSpeed;
    ai.RunSpeed = s.RunSpeed;
    ai.RotateSpeed = s.RotateSpeed;
    ai.Acceleration = s.Acceleration;
    ai.ArriveDistance = s.ArriveDistance;
    ai.OpenCombatSystem = s.OpenCombatSystem;
    ai.attackTypes = s.attacks;
    ai.VehicleDamageScale = s.VehicleDamageScale;
    ai.HitEffectPool = s.HitEffectPool;
    ai.HitEffectScale = s.HitEffectScale;
    ai.HitPoint = &hitPoint.transform();
    ai.targetCheckMode = s.checkMode;
    ai.DetectionRadius = s.DetectionRadius;
    ai.aIMission = s.mission;
    ai.AttackSound = s.AttackSound;
    ai.FootstepSound = s.FootstepSound;
    ai.RoarSound = s.RoarSound;
    ai.NameUiOffest = s.NameUiOffest;
    // Relies on AddLabelTemplates having run for this same scene at the top of the function.
    ai.NameUiPrefab = library.Find(kNameLabelTemplate);
    ai.NameColor = s.NameColor;
    ai.BloodBarPrefab = library.Find(kBloodBarTemplate);
    ai.BloodBarOffest = s.BloodBarOffest;
    ai.BloodBarEnmityColor = s.BloodBarEnmityColor;
    ai.BloodBarCompanionColor = s.BloodBarCompanionColor;
    ai.CurFactions = s.faction;
    ai.FlameUpdate = s.FlameUpdate;
    ai.FollowArriveDistance = s.FollowArriveDistance;
    ai.StartFollowDistance = s.StartFollowDistance;
    ai.animator = &animator;
    ai.behaviorTree = &tree;
    ai.navMeshAgent = &nav;
    // Only a creature with its own clips gets an audio source and a FootstepAI here.
    if (!s.footstepClips.empty()) {
        auto& source = root.AddComponent<engine::AudioSource>();
        source.spatial = true;
        source.minDistance = s.footstepMinDistance;
        source.maxDistance = s.footstepMaxDistance;
        source.SetVolume(s.footstepVolume);
        auto& steps = root.AddComponent<Footstep::FootstepAI>();
        steps.FootstepAudioSource = &source;
        const engine::SoundBank& bank = scene.Service<engine::AudioManager>().bank();
        // Clips the bank does not know are left out without an error, so a scene without sound
        // banks ends up with an empty list. AddCreature makes the strict check when it loads the
        // creature.
        for (const std::string& id : s.footstepClips)
            if (auto clip = bank.FindClip(id)) steps.Footsteps.push_back(std::move(clip));
    }
    // The creature's plain record: its name, health and body as the creature file gives them.
    auto& record = root.AddComponent<AiBase>();
    record.AIname = s.AIname;
    // Cut to a whole number: a scaled health of 112.5 is recorded as 112.
    record.MaxHealth = record.CurHealth = static_cast<int>(s.MaxHealth);
    record.collider = &body;
    record.DeadHideTime = s.DeadHideTime;
    // Holds a Ref and not a plain pointer, so a loot component that is gone by the time of death
    // reads as null and nothing is spawned.
    ai.DeadEvent.AddListener([dropper = engine::Ref<Loots::AiLoot>(&loot)] {
        if (Loots::AiLoot* l = dropper.Get()) l->SpawnLoot();
    });
    return root;
}

// Reads one description, applies the level's strength and adds a template under the creature's
// name. The description is fully checked before anything is added to the library.
void AddCreature(engine::Scene& scene, const engine::JsonNode& description, CreatureStrength strength) {
    const std::string name = description.String("name");
    if (name.empty()) description["name"].Fail("a creature needs a template name");
    RegisterAiContent();
    std::shared_ptr<CreatureSpec> read = ReadCreature(description);
    // Only enemies are scaled. With health 1.5 and damage 2, a creature of 200 health and damage
    // [10, 15] becomes one of 300 and [20, 30]. The limits in ReadCreature apply to the values
    // before scaling.
    if (read->faction == Factions::Factions::Enemy) {
        read->MaxHealth *= strength.health;
        for (AttackType& a : read->attacks) a.DamageRange = a.DamageRange * strength.damage;
        read->VehicleDamageScale = strength.vehicleDamage;
    }
    // A level with sound banks has every clip a creature steps with.
    const engine::SoundBank& bank = scene.Service<engine::AudioManager>().bank();
    // A bank without clips skips the check, so a level without sound can still load creatures that
    // have footsteps.
    if (bank.ClipCount() > 0)
        for (size_t i = 0; i < read->footstepClips.size(); ++i)
            if (!bank.FindClip(read->footstepClips[i]))
                description["footsteps"]["clips"].At(i).Fail("no sound clip \"" + read->footstepClips[i] + "\"");
    // From here on the spec is read-only, since every creature of this template shares it. Changes
    // to it belong above this line, and the moved pointer must not be used again.
    std::shared_ptr<const CreatureSpec> spec = std::move(read);
    AddLabelTemplates(scene, *spec);
    auto build = [spec](engine::Scene& sc) -> engine::GameObject& { return BuildCreature(sc, *spec); };
    scene.Templates().Add(name, [name, build](engine::Scene& s) -> engine::GameObject& {
        engine::GameObject& root = build(s);
        // Replaces the generic name "Creature" that BuildCreature gives the root.
        root.SetName(name);
        return root;
    });
}

} // namespace

// Reads the description once and returns a builder that can run many times. No strength scaling
// takes place on this path.
std::function<engine::GameObject&(engine::Scene&)> MakeCreature(const engine::JsonNode& description) {
    RegisterAiContent();
    std::shared_ptr<const CreatureSpec> spec;
    if (description.Has("file")) {
        // Beside "file" only "kind" may stand, so a description cannot override single members of
        // the file it names.
        RejectUnknown(description, {"kind", "file"});
        // The loaded document may go after this call, because the spec keeps its own copies of
        // what it needs.
        spec = ReadCreature(engine::Content::Load(description.String("file")));
    } else {
        spec = ReadCreature(description);
    }
    return [spec](engine::Scene& scene) -> engine::GameObject& { return BuildCreature(scene, *spec); };
}

// Does its work once per process, so each entry point can call it without knowing whether another
// already has.
void RegisterAiContent() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterQTasks();
    // ReadCreature searches controllers for "AttackAnimationEvent" and "QPlayFootsteps" by the
    // same spelling, so a rename has to be made in both places.
    for (const char* event : {"AttackAnimationEvent", "PlayFootstepSound", "PlayRoarSound", "QPlayFootsteps"})
        engine::AnimatorRegistry::Global().RegisterEvent(event);
    Level::RegisterTemplateKind("creature", MakeCreature);
}

// Takes either an array of content files, loaded in the order written, or the name of a folder. An
// empty array adds nothing, while a folder without creature files is an error.
void LoadCreatures(engine::Scene& scene, const engine::JsonNode& creatures, CreatureStrength strength) {
    RegisterAiContent();
    if (creatures.IsArray()) {
        for (const engine::JsonNode& file : creatures.Elements())
            AddCreature(scene, engine::Content::Load(file.AsString()), strength);
        return;
    }
    const std::string folder = creatures.AsString();
    const std::filesystem::path dir = engine::Content::Root() / folder;
    std::error_code ec;
    // The error code overload does not throw, so a missing folder ends as a ContentError at the
    // member that names it.
    if (!std::filesystem::is_directory(dir, ec)) creatures.Fail("no content folder \"" + folder + "\"");
    // Directory order is unspecified; the set sorts the file names, so templates are added in the
    // same order on every machine.
    std::set<std::string> files;
    // Does not descend into subfolders, so for the folder "creatures" the label file in
    // creatures/ui is not taken for a creature.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.insert(entry.path().filename().string());
    if (files.empty()) creatures.Fail("the folder \"" + folder + "\" holds no creature");
    std::set<std::string> names;
    for (const std::string& file : files) {
        const engine::JsonNode description =
            engine::Content::Load((std::filesystem::path(folder) / file).string());
        // The insert reports a name already taken, and the error lands on the later file in sorted
        // order. This happens before AddCreature, so the second template never reaches the
        // library.
        if (!names.insert(description.String("name")).second)
            description["name"].Fail("another creature is already named \"" + description.String("name") +
                                     "\"");
        AddCreature(scene, description, strength);
    }
}

} // namespace Quarn::Ai
