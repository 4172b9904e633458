/*
 * Builds what the player can open, search or pick up in a level, and the screens that go with it,
 * from one JSON description. World objects come first: houses with their doors and crates, loose
 * crates, and the template for dropped items. The doors and crates are gathered in a shared
 * Context, because the later steps attach buttons and exit handlers to them. Then come the
 * interaction screen, the item panels and the game screen's bars, joined by event listeners that
 * hold Refs and test them before use. A mistake in the content is reported at its JSON node while
 * the level is being built.
 */
#include "game/Level/InteractionBuilder.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/CanInteractive/Door.h"
#include "game/CanInteractive/Loot.h"
#include "game/CanInteractive/LootBox.h"
#include "game/CanInteractive/QInteractiveTriger.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TopDownController.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Manager/GameManager.h"
#include "game/Ui/BackpackPlaneUi.h"
#include "game/Ui/BoxUi.h"
#include "game/Ui/Details.h"
#include "game/Ui/DetailsUIManager.h"
#include "game/Ui/DoorUi.h"
#include "game/Ui/EquipmentPlaneUi.h"
#include "game/Ui/EquipmentSlot.h"
#include "game/Ui/EquipmentUi.h"
#include "game/Item/FoodDB.h"
#include "game/Ui/FoodStatisticUI.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/InventoryUi.h"
#include "game/Ui/ItemDetails.h"
#include "game/Ui/PressButton.h"
#include "game/Ui/ProgressDetector.h"
#include "game/Ui/PromptButtons.h"
#include "game/Ui/QuickEquipmentBar.h"
#include "game/Ui/RumageUi.h"
#include "game/Ui/SlotUi.h"
#include "game/Ui/StateUi.h"
#include "game/Ui/StatsUI.h"
#include "game/Ui/TDAutoShooterUi.h"

#include <cmath>
#include <functional>

namespace Quarn::Level {
namespace {

using engine::GameObject;
using engine::JsonNode;
using engine::Vector2;
using engine::Vector3;

// Storeys of the map's houses stand this far apart; the see-through cut counts on it.
constexpr float kStoreyHeight = 3;
// The see-through cut of a house's materials when nobody is inside: above everything.
constexpr float kUncutHeight = 20;

// What the builder hands around: the player's parts, the loot pools and the layers.
struct Context {
    explicit Context(engine::Scene& s) : scene(s) {}
    engine::Scene& scene;
    // Null when there is no game manager, no terrain object or no Terrain on it; OnGround then
    // leaves things at height 0.
    const engine::Terrain* ground = nullptr;
    // BuildInteraction refuses to go on without a player, but the four parts below may be null, so
    // code that adds listeners to them tests them first.
    GameObject* player = nullptr;
    Controller::TopDownController* controller = nullptr;
    Inventory::QInventory* backpack = nullptr;
    Controller::EquipController* equip = nullptr;
    Controller::QCharacterController* vitals = nullptr;
    // Has to be filled before the first crate is built, because BuildCrate looks its pool up here
    // by name.
    CanInteractive::LootPoors pools;
    // Replaced by the player's actual tag before the first trigger is made, so the triggers follow
    // the player object and not this default.
    std::string trigerTag = "Player";
    // Solid parts such as walls, crates and door leaves go on the first layer, the trigger spheres
    // on the second.
    int obstacleLayer = 0;
    int interactiveLayer = 0;
    // Every interactable built, for the screens' wiring.
    std::vector<CanInteractive::CanInteractive*> interactables;
};

// Finds a component by path and fails at the given JSON node, naming the path and the wanted kind,
// when the object lacks it. Callers can therefore keep the address of the result without a null
// test.
template <class T> T& Need(GameObject& root, const std::string& path, const JsonNode& where, const char* what) {
    GameObject& go = engine::FindUiPath(root, path, where);
    T* c = go.GetComponent<T>();
    if (!c) where.Fail("\"" + path + "\" needs " + what);
    return *c;
}

// Unlike Need, this adds the button when the layout has none, so any object of a layout can be
// made clickable. An existing button is reused, and a second call for the same path adds its
// handler to the same button.
engine::Button& ButtonAt(GameObject& root, const std::string& path, const JsonNode& where) {
    GameObject& go = engine::FindUiPath(root, path, where);
    if (auto* b = go.GetComponent<engine::Button>()) return *b;
    return go.AddComponent<engine::Button>();
}

// The fallback goes through the same lookup as a name from the content, so a project without that
// layer fails here too instead of passing a negative index to SetLayer.
int LayerOr(const JsonNode& j, std::string_view key, const char* fallback) {
    const std::string name = j.String(key, fallback);
    const int layer = engine::Layers::NameToLayer(name);
    if (layer < 0) j.Fail("no layer is named \"" + name + "\"");
    return layer;
}

// Primitive parts: [{ "name", "shape", "at", "size", "euler", "color" }], each with its own material.
void AddParts(GameObject& parent, const JsonNode& parts) {
    // The position in this list is cast straight to PrimitiveType: "Sphere" gives 1, "Cone" gives
    // 4. The order must stay the same as the enum's, and a new shape has to be added at the
    // matching place in both.
    static const std::vector<std::string_view> shapes = {"Cube", "Sphere", "Capsule", "Cylinder", "Cone"};
    for (const JsonNode& part : parts.Elements()) {
        auto type = static_cast<engine::PrimitiveType>(part["shape"].AsChoice(shapes));
        engine::AddPrimitivePart(parent, part.String("name", "Part"), type, part.Vec3Or("at", {}),
                                 part.Vec3Or("size", Vector3::One()),
                                 engine::Material::Create(part.ColorOr("color", engine::Color::White())),
                                 engine::Quaternion::Euler(part.Vec3Or("euler", {})));
    }
}

// The trigger sits on a child object because a layer belongs to a whole object: the owner stays on
// the obstacle layer while its sphere is on the interactive one. The centre is local, so the
// sphere follows the owner's place and turn.
CanInteractive::QInteractiveTriger& AddTrigger(Context& c, GameObject& owner, Vector3 localCentre, float radius) {
    GameObject& t = c.scene.CreateObject("Triger", &owner.transform());
    t.SetLayer(c.interactiveLayer);
    t.transform().SetLocalPosition(localCentre);
    auto& sphere = t.AddComponent<engine::SphereCollider>();
    sphere.SetIsTrigger(true);
    sphere.SetRadius(radius);
    auto& trigger = t.AddComponent<CanInteractive::QInteractiveTriger>();
    trigger.TrigerTag = c.trigerTag;
    return trigger;
}

// Reads the settings that doors, crates and dropped items share. A missing "Complete" keeps the
// value the target's class already had, while the other optional keys fall back to the fixed
// defaults given here. Callers that insist on a value must set it after this call.
void ReadInteractive(CanInteractive::CanInteractive& target, const JsonNode& j) {
    target.InterativeObjName = j.String("InterativeObjName");
    target.CanInterative = j.Bool("CanInterative", true);
    target.Complete = j.Bool("Complete", target.Complete);
    target.InteractiveID = j.IntOr("InteractiveID", 0, 0, 1000);
    target.InteractiveCompleteTime = j.FloatOr("InteractiveCompleteTime", 0, 0, 600);
    target.FireSuppressedSound = j.String("FireSuppressedSound", "");
    target.Volume = j.FloatOr("Volume", 1, 0, 4);
    target.FailSound = j.String("FailSound", "");
    target.FailSoundVolume = j.FloatOr("FailSoundVolume", 1, 0, 4);
}

// The second coordinate of a map position is the world's z. A place of (3, 8) becomes x 3 and z 8,
// with y taken from the terrain below that point.
Vector3 OnGround(const Context& c, Vector2 at) {
    Vector3 p{at.x, 0, at.y};
    if (c.ground) p.y = c.ground->SampleHeight(p);
    return p;
}

// A crate of a kind ("crateKinds") placed by an entry of a crate list.
CanInteractive::Box& BuildCrate(Context& c, const JsonNode& kinds, const JsonNode& entry, engine::Transform* parent,
                                Vector3 position, float yaw) {
    const JsonNode kindName = entry["kind"];
    if (!kinds.Has(kindName.AsString())) kindName.Fail("no crate kind is named \"" + kindName.AsString() + "\"");
    const JsonNode kind = kinds[kindName.AsString()];
    // The choice is given as its position in the list, so 0 means "LootBox", a crate that can draw
    // random loot. A "Box" has just the items its entry lists.
    const bool generates = kind["class"].AsChoice({"LootBox", "Box"}) == 0;

    GameObject& crate = c.scene.CreateObject(entry.String("name", kindName.AsString()), parent);
    crate.SetTag(kind.String("tag", "Wood"));
    crate.SetLayer(c.obstacleLayer);
    // Inside a house the position and yaw are local, so the crate moves and turns with the house.
    // Without a parent they are world values, already put on the ground by the caller.
    if (parent) {
        crate.transform().SetLocalPosition(position);
        crate.transform().SetLocalRotation(engine::Quaternion::Euler(0, yaw, 0));
    } else {
        crate.transform().SetPositionAndRotation(position, engine::Quaternion::Euler(0, yaw, 0));
    }
    AddParts(crate, kind["parts"]);
    const Vector3 solid = kind.Vec3("solid");
    auto& box = crate.AddComponent<engine::BoxCollider>();
    box.SetSize(solid);
    // The crate's origin is at its foot, so the collider is raised by half its height: a solid 1.2
    // high is centred at 0.6 and spans 0 to 1.2.
    box.SetCenter({0, solid.y / 2, 0});
    box.navigationStatic = true;
    auto& trigger = AddTrigger(c, crate, {0, 0.5f, 0}, kind.Float("triggerRadius", 0.3f, 10));

    // Both classes meet in a Box reference, so the shared setup below is written once. The
    // dynamic_cast further down finds the LootBox again for the settings that it alone has.
    CanInteractive::Box& target = generates ? crate.AddComponent<CanInteractive::LootBox>()
                                            : crate.AddComponent<CanInteractive::Box>();
    target.Triger = &trigger;
    ReadInteractive(target, kind);
    // Must follow ReadInteractive, which has just written the kind's name; a single crate can so
    // carry a name of its own.
    if (entry.Has("InterativeObjName")) target.InterativeObjName = entry.String("InterativeObjName");
    const int slots = kind.Int("slots", 1, 64);
    // The slots have to exist before the item loop, which writes itemEntities by index instead of
    // appending.
    target.SetCapacity(slots);

    const Item::ItemCatalogue& catalogue = Item::ItemCatalogue::Shared();
    if (entry.Has("items")) {
        const JsonNode items = entry["items"];
        // This check keeps the index in the loop below within the capacity. A crate of 6 slots
        // takes up to 6 entries; a seventh stops the build with both numbers in the message.
        if (static_cast<int>(items.Size()) > slots)
            items.Fail("the crate holds " + std::to_string(items.Size()) + " items but has only " +
                       std::to_string(slots) + " slots");
        int i = 0;
        for (const JsonNode& e : items.Elements()) {
            const Item::ItemDB& record = catalogue.Require(e["item"]);
            // Items take the slots in the order they are listed, from 0 on: three entries in a
            // crate of 6 fill slots 0 to 2. A missing amount means 1 and a missing durability
            // means 100.
            target.itemEntities[static_cast<size_t>(i++)] =
                Item::NewItemEntity(&record, e.IntOr("amount", 1, 1, 100000), e.FloatOr("durability", 100, 0, 100000));
        }
    }
    if (auto* loot = dynamic_cast<CanInteractive::LootBox*>(&target)) {
        // When this is false neither "pool" nor "RandomNumberWeights" is read, so an entry with
        // fixed contents may leave both out.
        loot->OpenGenerateLoot = entry.Bool("OpenGenerateLoot", true);
        if (loot->OpenGenerateLoot) {
            const JsonNode poolName = entry["pool"];
            auto pool = c.pools.find(poolName.AsString());
            if (pool == c.pools.end()) poolName.Fail("no loot pool is named \"" + poolName.AsString() + "\"");
            loot->lootPoor = pool->second;
            const JsonNode weights = entry["RandomNumberWeights"];
            float total = 0;
            for (const JsonNode& w : weights.Elements()) {
                loot->RandomNumberWeights.push_back({w.AsFloat(0, 1e6f), 0});
                total += loot->RandomNumberWeights.back().weight;
            }
            // Single weights may be 0, but a draw by weight needs a positive sum. An empty list
            // also ends here, so the size below is at least 1.
            if (total <= 0) weights.Fail("expected at least one weight above 0");
            // The weights stand for item counts starting at 0, so the highest count is one less
            // than the list's length. Four weights allow 0 to 3 items and need a crate of at least
            // 3 slots.
            if (static_cast<int>(weights.Size()) - 1 > slots)
                weights.Fail("a crate of " + std::to_string(slots) + " slots cannot hold " +
                             std::to_string(weights.Size() - 1) + " items");
        }
    }
    // BuildScreen and WireLeaving go through this list, so a crate must be built before them to
    // get its button and its exit handler.
    c.interactables.push_back(&target);
    return target;
}

// A wall, floor or roof piece: a box part with its own solid collider.
GameObject& Slab(GameObject& house, const std::string& name, Vector3 at, Vector3 size,
                 const std::shared_ptr<engine::Material>& material, const std::string& tag, bool blocksPaths) {
    GameObject& part = engine::AddPrimitivePart(house, name, engine::PrimitiveType::Cube, at, size, material);
    part.SetTag(tag);
    // Copied from the house, so the house's layer has to be set before its first slab is made.
    part.SetLayer(house.layer());
    auto& box = part.AddComponent<engine::BoxCollider>();
    // The part itself already carries the slab's size, so a unit box fits it exactly. Putting the
    // real size here would apply it twice.
    box.SetSize(Vector3::One());
    box.navigationStatic = blocksPaths;
    return part;
}

// Each call makes a new material, and BuildHouse makes its own set for each house, so changing the
// cut height of one house leaves the others as they are. Measured from its own base the tallest
// house ends at 15.245 (5 storeys of 3, then 0.12 and half of the roof's 0.25), which is below the
// uncut height of 20.
std::shared_ptr<engine::Material> SeeThroughMaterial(engine::Color color) {
    auto material = engine::Material::Create(color);
    material->SetFloat("_Height", kUncutHeight);
    return material;
}

// A house of storeys 3 units apart, its front (local +Z) with a door that swings inward, and its crates.
void BuildHouse(Context& c, const JsonNode& style, const JsonNode& kinds, const JsonNode& j) {
    const Vector2 size = j["size"].AsVector2();
    // The lower limit also keeps the sums below valid: with a width of 4 or more, the largest door
    // width allowed is at least 3, well above its minimum of 0.6.
    if (size.x < 4 || size.y < 4 || size.x > 40 || size.y > 40) j["size"].Fail("expected sizes from 4 to 40");
    const int storeys = j.Int("storeys", 1, 5);
    const float w = size.x, d = size.y;
    const float t = style.Float("wallThickness", 0.05f, 1);
    // The limit of w - 1 leaves at least half a unit of front wall on either side of the opening.
    const float doorWidth = style.Float("doorWidth", 0.6f, w - 1);
    // The door can be at most 2.8 high, so the lintel above it is at least 0.2 thick and its size
    // cannot fall to zero.
    const float doorHeight = style.Float("doorHeight", 1.8f, kStoreyHeight - 0.2f);

    GameObject& house = c.scene.CreateObject(j.String("name"));
    // Has to come before the slabs, which take their layer from the house.
    house.SetLayer(c.obstacleLayer);
    const float yaw = j.FloatOr("yaw", 0, -360, 360);
    // Walls reach a little into the ground so that a gentle slope shows no gap.
    house.transform().SetPositionAndRotation(OnGround(c, j["at"].AsVector2()), engine::Quaternion::Euler(0, yaw, 0));
    const auto wall = SeeThroughMaterial(style.ColorOr("wallColor", engine::Color::Hex(0xb8a78a)));
    const auto roof = SeeThroughMaterial(style.ColorOr("roofColor", engine::Color::Hex(0x7a3b2a)));
    const auto floor = SeeThroughMaterial(style.ColorOr("floorColor", engine::Color::Hex(0x8a6a48)));
    const std::string wallTag = style.String("wallTag", "Brick");
    const std::string floorTag = style.String("floorTag", "Wood");

    const float sink = 0.3f;
    for (int k = 0; k < storeys; ++k) {
        const float y0 = kStoreyHeight * static_cast<float>(k);
        // The ground storey starts at -0.3 and is 3.3 high, with its middle at 1.35. The second
        // starts at 3, is 3 high and has its middle at 4.5. The tops stay at multiples of 3, so
        // the sunken base does not shift the storeys above.
        const float bottom = k == 0 ? -sink : y0, height = y0 + kStoreyHeight - bottom;
        const float mid = bottom + height / 2;
        const std::string s = std::to_string(k + 1);
        // The outer faces lie on the house's footprint, so each centre moves in by half the
        // thickness. The side walls are shortened by two thicknesses to fit between back and front
        // without overlap: with depth 8 and thickness 0.2 the back wall is centred at z -3.9 and
        // the sides are 7.6 long.
        Slab(house, "BackWall" + s, {0, mid, -d / 2 + t / 2}, {w, height, t}, wall, wallTag, true);
        Slab(house, "LeftWall" + s, {-w / 2 + t / 2, mid, 0}, {t, height, d - 2 * t}, wall, wallTag, true);
        Slab(house, "RightWall" + s, {w / 2 - t / 2, mid, 0}, {t, height, d - 2 * t}, wall, wallTag, true);
        if (k == 0) {
            // The two front pieces share what the door leaves over. With width 8 and a door of 1.2
            // each is 3.4 wide and centred 2.3 from the middle, so it spans 0.6 to 4 and meets
            // both the opening and the corner.
            const float side = (w - doorWidth) / 2;
            Slab(house, "FrontWallLeft", {-(w + doorWidth) / 4, mid, d / 2 - t / 2}, {side, height, t}, wall,
                 wallTag, true);
            Slab(house, "FrontWallRight", {(w + doorWidth) / 4, mid, d / 2 - t / 2}, {side, height, t}, wall,
                 wallTag, true);
            const float lintel = kStoreyHeight - doorHeight;
            // The lintel fills the gap from the door's top to the storey's top: a door 2.2 high
            // gives a piece 0.8 high centred at 2.6. It is solid but does not block paths, as the
            // way through the door runs beneath it.
            Slab(house, "Lintel", {0, doorHeight + lintel / 2, d / 2 - t / 2}, {doorWidth, lintel, t}, wall,
                 wallTag, false);
            // The ground floor is a thin plate with its top at 0.06 and is not made with Slab, so
            // no collider is added to it here.
            engine::AddPrimitivePart(house, "Floor1", engine::PrimitiveType::Cube, {0, 0.03f, 0},
                                     {w - 2 * t, 0.06f, d - 2 * t}, floor)
                .SetTag(floorTag);
        } else {
            Slab(house, "FrontWall" + s, {0, mid, d / 2 - t / 2}, {w, height, t}, wall, wallTag, true);
            // Centred on the storey line, so the second storey's floor spans 2.9 to 3.1. It is
            // solid but must not block paths, or the rooms beneath it could be taken for
            // obstacles.
            Slab(house, "Floor" + s, {0, y0, 0}, {w - 2 * t, 0.2f, d - 2 * t}, floor, floorTag, false);
        }
    }
    // The roof overhangs the walls by 0.2 on each side. For one storey it is centred at 3.12 and
    // starts at 2.995, just below the wall tops at 3, so no slit shows between them.
    Slab(house, "Roof", {0, kStoreyHeight * static_cast<float>(storeys) + 0.12f, 0}, {w + 0.4f, 0.25f, d + 0.4f}, roof,
         wallTag, false);

    // Standing inside: the volume the see-through cut listens to.
    auto& inside = house.AddComponent<engine::BoxCollider>();
    // A trigger, because a solid box of this size would fill the rooms. It spans the space between
    // the walls over the full height: two storeys give a height of 6 centred at 3.
    inside.SetIsTrigger(true);
    inside.SetCenter({0, kStoreyHeight * static_cast<float>(storeys) / 2, 0});
    inside.SetSize({w - 2 * t, kStoreyHeight * static_cast<float>(storeys), d - 2 * t});

    const JsonNode doorStyle = style["door"];
    // The door is built in three levels. The outer object stays fixed in the middle of the opening
    // and carries the trigger and the Door, the hinge at the opening's edge is what turns, and the
    // leaf hangs from the hinge. Turning the hinge therefore swings the leaf without moving the
    // trigger.
    GameObject& doorObject = c.scene.CreateObject("Door", &house.transform());
    doorObject.SetLayer(c.obstacleLayer);
    doorObject.transform().SetLocalPosition({0, 0, d / 2 - t / 2});
    GameObject& hinge = c.scene.CreateObject("DoorHinge", &doorObject.transform());
    hinge.transform().SetLocalPosition({-doorWidth / 2, 0, 0});
    // The leaf is offset from the hinge by half the door's width, so it is centred in the opening
    // when the hinge is at 0. It is 0.04 smaller than the opening each way, which leaves a gap of
    // 0.02 at each edge.
    GameObject& leaf = engine::AddPrimitivePart(hinge, "Leaf", engine::PrimitiveType::Cube,
                                                {doorWidth / 2, doorHeight / 2, 0},
                                                {doorWidth - 0.04f, doorHeight - 0.04f, 0.08f},
                                                SeeThroughMaterial(doorStyle.ColorOr("color", engine::Color::Hex(0x6b4a2b))));
    leaf.SetTag(doorStyle.String("tag", "Wood"));
    leaf.SetLayer(c.obstacleLayer);
    leaf.AddComponent<engine::BoxCollider>().SetSize(Vector3::One());
    auto& doorTrigger = AddTrigger(c, doorObject, {0, 1, 0}, doorStyle.Float("triggerRadius", 0.3f, 10));
    auto& door = doorObject.AddComponent<CanInteractive::Door>();
    door.Triger = &doorTrigger;
    ReadInteractive(door, doorStyle);
    // Set after ReadInteractive, so it wins over a "Complete" written in the door style.
    door.Complete = true;
    door.DoorObj = &hinge;
    door.OpenAngle = doorStyle.Float("OpenAngle", -360, 360);
    door.CloseAngle = doorStyle.Float("CloseAngle", -360, 360);
    door.OpenAngleZ = doorStyle.Bool("OpenAngleZ", false);
    door.Open = false;
    // The hinge is turned to the closed angle by hand, so that the leaf's pose agrees with Open
    // being false from the start.
    hinge.transform().SetLocalRotation(engine::Quaternion::Euler(0, door.CloseAngle, 0));
    c.interactables.push_back(&door);

    if (j.Has("crates"))
        for (const JsonNode& e : j["crates"].Elements()) {
            // Places are local to the house, with the second number along its depth. A house of 8
            // by 6 accepts x from -4 to 4 and z from -3 to 3, whatever its yaw.
            const Vector2 at = e["at"].AsVector2();
            if (std::abs(at.x) > w / 2 || std::abs(at.y) > d / 2)
                e["at"].Fail("expected a place inside the house's walls");
            BuildCrate(c, kinds, e, &house.transform(), {at.x, 0, at.y}, e.FloatOr("yaw", 0, -360, 360));
        }
}

// The dropped-item object: a small bundle with its pickup trigger.
void BuildDroppedTemplate(Context& c, const JsonNode& j) {
    // The template's builder can run long after this function has returned, so it captures copies
    // of the JSON, the layer and the tag and nothing from Context. The file and path are kept to
    // rebuild a JsonNode whose errors still point at the right place in the content.
    nlohmann::json raw = j.raw();
    const std::string file = j.file(), path = j.path();
    const int layer = c.interactiveLayer;
    const std::string tag = c.trigerTag;
    const engine::Template& t = c.scene.Templates().Add("DroppedItem", [raw, file, path, layer, tag](engine::Scene& s) -> GameObject& {
        const JsonNode n(raw, file, path);
        GameObject& go = s.CreateObject("DroppedItem");
        AddParts(go, n["parts"]);
        // The trigger is assembled here and not with AddTrigger, which needs the Context that is
        // gone by the time later copies are made.
        GameObject& trigger = s.CreateObject("Triger", &go.transform());
        trigger.SetLayer(layer);
        trigger.transform().SetLocalPosition({0, 0.5f, 0});
        auto& sphere = trigger.AddComponent<engine::SphereCollider>();
        sphere.SetIsTrigger(true);
        sphere.SetRadius(n.Float("triggerRadius", 0.3f, 10));
        trigger.AddComponent<CanInteractive::QInteractiveTriger>().TrigerTag = tag;
        auto& loot = go.AddComponent<CanInteractive::Loot>();
        ReadInteractive(loot, n);
        // As with the door, this must follow ReadInteractive to override the content's value.
        loot.Complete = true;
        return go;
    });
    // Built once now, so that a mistake stops the level before its first frame.
    engine::Destroy(engine::Instantiate(c.scene, t, {}, engine::Quaternion::Identity(), nullptr, false));
    // The backpack is given the template, so items dropped later can be made from it. A player
    // without a backpack has nothing to drop from, and the template just stays registered.
    if (c.backpack) c.backpack->lootPrefab = &t;
}

// Slot widgets: a Slot (its own image takes the drops) with the item widget inside.
void FinishSlotWidget(GameObject& root, const JsonNode& j, bool equipment, Item::EquipmentPart part) {
    // The slot goes on the root and the item widget on its "Item" child, and the two end up
    // pointing at each other. The same layout serves both kinds of slot; the flag picks the class.
    auto& item = Need<engine::Image>(root, "Item", j, "an image");
    Ui::Slot& slot = equipment ? root.AddComponent<Ui::EquipmentSlot>() : root.AddComponent<Ui::Slot>();
    // The cast is valid because the same flag has just chosen EquipmentSlot on the line above.
    if (equipment) static_cast<Ui::EquipmentSlot&>(slot).armorPart = part;
    slot.image = root.GetComponent<engine::Image>();
    auto& widget = item.gameObject().AddComponent<Ui::SlotUi>();
    widget.Icon = &Need<engine::Image>(root, "Item/Icon", j, "an image");
    widget.ItemName = &Need<engine::Text>(root, "Item/Name", j, "a text");
    // Looked up for both kinds, so a layout without the amount text fails even where only an
    // equipment slot is being made.
    auto& amount = Need<engine::Text>(root, "Item/Amount", j, "a text");
    // Gear is worn one piece at a time: an equipment slot shows no amount.
    if (!equipment) widget.ItemVolume = &amount;
    widget.ItemWeight = &Need<engine::Text>(root, "Item/Weight", j, "a text");
    widget.WeightImage = &Need<engine::Image>(root, "Item/WeightImage", j, "an image");
    widget.Background = &item;
    widget.slot = &slot;
    slot._slotUi = &widget;
    // Comes last, because the empty state is shown through the fields assigned above.
    widget.UpdateSlotNull();
}

// The detail popup of a panel, with which of its buttons it offers.
Ui::DetailsUIManager& BuildDetails(GameObject& panel, const JsonNode& layout, const std::string& path,
                                   const JsonNode& offers, Ui::SlotParentUi& owner) {
    // The manager sits on the object at the given path and the popup on its "Popup" child, so
    // hiding the popup leaves the manager active. The owner receives the manager, and the popup's
    // buttons call back into the owner.
    GameObject& managerObject = engine::FindUiPath(panel, path, layout);
    auto& manager = managerObject.AddComponent<Ui::DetailsUIManager>();
    GameObject& popupObject = engine::FindUiPath(managerObject, "Popup", layout);
    auto& popup = popupObject.AddComponent<Ui::Details>();
    manager.TemplateDetails = &popup;
    popup.ItemName = &Need<engine::Text>(popupObject, "Name", layout, "a text");
    popup.ItemType = &Need<engine::Text>(popupObject, "Type", layout, "a text");
    popup.Weight = &Need<engine::Text>(popupObject, "Weight", layout, "a text");
    popup.Describe = &Need<engine::Text>(popupObject, "Describe/Text", layout, "a text");
    popup.DescribeBackground = &Need<engine::RectTransform>(popupObject, "Describe", layout, "a rectangle");
    popup.DescribeTextRect = &Need<engine::RectTransform>(popupObject, "Describe/Text", layout, "a rectangle");
    // The popup's own value is the default, so content without "LineSpace" keeps what the class
    // has set.
    popup.LineSpace = offers.FloatOr("LineSpace", popup.LineSpace, 0, 100);
    popup.IsPickupUi = offers.Bool("IsPickupUi", false);
    popup.showUseBtn = offers.Bool("showUseBtn", false);
    popup.showEquipBtn = offers.Bool("showEquipBtn", false);
    popup.showDropBtn = offers.Bool("showDropBtn", false);
    popup.showDestoryBtn = offers.Bool("showDestoryBtn", false);
    popup.showPickupBtn = offers.Bool("showPickupBtn", false);
    // The food statistics: what a food restores, shown under its description for food only.
    GameObject& foodObject = engine::FindUiPath(popupObject, "FoodStatistic", layout);
    auto& food = foodObject.AddComponent<Ui::FoodStatisticUI>();
    food.hungerText = &Need<engine::Text>(foodObject, "Hunger", layout, "a text");
    food.waterText = &Need<engine::Text>(foodObject, "Water", layout, "a text");
    popup.FoodStatistic = &food;
    foodObject.SetActive(false);
    engine::Ref<Ui::FoodStatisticUI> foodRef(food);
    manager.ShownEvent.AddListener([foodRef](const Item::ItemEntityPtr& entity) {
        Ui::FoodStatisticUI* panel = foodRef.Get();
        if (!panel) return;
        // The record is null for an empty entity, for one without an item record and for items
        // that are not food. The panel's visibility follows from that one test, and
        // UpdateStatistic receives the null as well.
        const auto* record = entity && entity->itemDB ? entity->itemDB->As<Item::FoodDB>() : nullptr;
        panel->gameObject().SetActive(record != nullptr);
        panel->UpdateStatistic(record);
    });
    engine::Ref<Ui::SlotParentUi> ref(owner);
    // Ties one popup button to one method of the owning panel. The field is taken by reference so
    // that the popup learns its button, and the method as a member pointer so that one helper
    // serves the five actions.
    auto button = [&](const char* name, engine::Ref<GameObject>& field, void (Ui::SlotParentUi::*action)()) {
        engine::Button& b = ButtonAt(popupObject, std::string("Buttons/") + name, layout);
        field = &b.gameObject();
        b.onClick.AddListener([ref, action] {
            if (Ui::SlotParentUi* p = ref.Get()) (p->*action)();
        });
        // The buttons start hidden; the show flags read above say which of them this popup may
        // offer.
        b.gameObject().SetActive(false);
    };
    button("Use", popup.UseBtn, &Ui::SlotParentUi::UseItem);
    button("Equip", popup.EquipBtn, &Ui::SlotParentUi::EquipItem);
    button("Drop", popup.DropBtn, &Ui::SlotParentUi::DropItem);
    button("Destroy", popup.DestoryBtn, &Ui::SlotParentUi::DestroyItem);
    button("Pickup", popup.PickupBtn, &Ui::SlotParentUi::PickupItem);
    popupObject.SetActive(false);
    owner.detailsUIManager = &manager;
    return manager;
}

// Only the backpack and the crate use this; the equipment panel has a position and size for each
// single slot instead.
void ReadGrid(Ui::SlotParentUi& panel, const JsonNode& j) {
    panel.Columns = j.Int("columns", 1, 20);
    panel.CellSize = j["cellSize"].AsVector2();
    panel.Spacing = j["spacing"].AsVector2();
}

// Passes the player's parts on as they are, null included, along with the screen. That is why the
// screen has to be built before the panels.
void AddPlayerParts(const Context& c, Ui::SlotParentUi& panel, Ui::InteractivrUI& screen) {
    panel.qInventory = c.backpack;
    panel.equipController = c.equip;
    panel.characterController = c.vitals;
    panel.interactivrUI = &screen;
}

// The backpack, equipment and crate panels, their popups, the drag ghost and the wiring between them.
struct Panels {
    // The components belong to the scene; this only carries their addresses from BuildPanels to
    // the steps that join the panels to the screen and the backpack button.
    Ui::InventoryUi* backpack = nullptr;
    Ui::BoxUi* crate = nullptr;
    Ui::EquipmentUi* equipment = nullptr;
    Ui::EquipmentPlaneUi* equipmentPlane = nullptr;
};

Panels BuildPanels(Context& c, const JsonNode& j, Ui::InteractivrUI& screen) {
    const JsonNode layout = j["layout"];
    GameObject& root = engine::BuildUi(c.scene, layout, nullptr);

    const JsonNode slotNode = j["slot"];
    // Copied for the same reason as in BuildDroppedTemplate: slots may be made from the template
    // after this node is gone.
    nlohmann::json raw = slotNode.raw();
    const std::string file = slotNode.file(), path = slotNode.path();
    const engine::Template& slotTemplate =
        c.scene.Templates().Add("SlotWidget", [raw, file, path](engine::Scene& s) -> GameObject& {
            const JsonNode n(raw, file, path);
            GameObject& go = engine::BuildUi(s, n, nullptr);
            // The part is ignored for a plain slot, so Head is only there to fill the argument.
            FinishSlotWidget(go, n, false, Item::EquipmentPart::Head);
            return go;
        });
    {
        // A bad slot layout stops the level now, not at the first crate.
        GameObject& check = engine::BuildUi(c.scene, slotNode, &root.transform());
        FinishSlotWidget(check, slotNode, false, Item::EquipmentPart::Head);
        engine::Destroy(check);
    }

    // One ghost is shared by the three panels. Just its icon is set, as the other widget fields
    // are not needed to show what is being dragged.
    GameObject& ghostObject = engine::FindUiPath(root, "DragGhost", layout);
    auto& ghost = ghostObject.AddComponent<Ui::SlotUi>();
    ghost.Icon = &Need<engine::Image>(ghostObject, "Icon", layout, "an image");
    ghostObject.SetActive(false);

    Panels p;
    const JsonNode grids = j["grids"];
    const JsonNode popups = j["popups"];

    // A panel of slots in a grid (the backpack, the crate): its slots, title, template, drag ghost and popup.
    auto wireGrid = [&](GameObject& object, Ui::SlotParentUi& panel, const std::string& kind) {
        // The paths are relative to the panel's own object, so both panels can use the same child
        // names. The kind is the key for the grid as well as for the popup's offers.
        AddPlayerParts(c, panel, screen);
        panel.SlotUiParent = &engine::FindUiPath(object, "Slots", layout);
        panel.ContainerkName = &Need<engine::Text>(object, "Title", layout, "a text");
        panel.SlotUiPrefab = &slotTemplate;
        panel.SlotDragShowUi = &ghost;
        ReadGrid(panel, grids[kind]);
        BuildDetails(object, layout, "Details", popups[kind], panel);
    };

    GameObject& backpackObject = engine::FindUiPath(root, "BackpackPlane/BackpackPanel", layout);
    auto& backpack = backpackObject.AddComponent<Ui::InventoryUi>();
    p.backpack = &backpack;
    wireGrid(backpackObject, backpack, "backpack");
    engine::FindUiPath(root, "BackpackPlane", layout).AddComponent<Ui::BackpackPlaneUi>().inventoryUi = &backpack;

    GameObject& crateObject = engine::FindUiPath(root, "CratePanel", layout);
    auto& crate = crateObject.AddComponent<Ui::BoxUi>();
    p.crate = &crate;
    wireGrid(crateObject, crate, "crate");

    GameObject& planeObject = engine::FindUiPath(root, "EquipmentPlane", layout);
    auto& plane = planeObject.AddComponent<Ui::EquipmentPlaneUi>();
    p.equipmentPlane = &plane;
    GameObject& equipmentObject = engine::FindUiPath(planeObject, "EquipmentPanel", layout);
    auto& equipment = equipmentObject.AddComponent<Ui::EquipmentUi>();
    p.equipment = &equipment;
    AddPlayerParts(c, equipment, screen);
    equipment.SlotDragShowUi = &ghost;
    BuildDetails(equipmentObject, layout, "Details", popups["equipment"], equipment);
    plane.equipmentUi = &equipment;
    GameObject& stateObject = engine::FindUiPath(planeObject, "StatePanel", layout);
    plane.stateUi = &stateObject.AddComponent<Ui::StateUi>();
    auto& stateBars = stateObject.AddComponent<Ui::StatsUI>();
    stateBars.HealthBar = &Need<engine::Slider>(stateObject, "Health", layout, "a slider");
    stateBars.StaminaBar = &Need<engine::Slider>(stateObject, "Stamina", layout, "a slider");
    stateBars.characterController = c.vitals;
    backpack.equipmentUi = &equipment;
    crate.equipmentUi = &equipment;

    // The equipment slots, by part, laid out as the content places them.
    const JsonNode places = j["equipmentSlots"];
    struct Place {
        const char* name;
        Item::EquipmentPart part;
        // A member pointer lets one loop fill the differently named fields of EquipmentUi.
        engine::Ref<Ui::EquipmentSlot> Ui::EquipmentUi::*field;
    };
    // The name does double duty: it is the key in the content's "equipmentSlots" and the name of
    // the widget object. Renaming one here means changing the content too.
    static const Place kPlaces[] = {
        {"HeadArmor", Item::EquipmentPart::Head, &Ui::EquipmentUi::HeadArmor},
        {"FaceArmor", Item::EquipmentPart::Face, &Ui::EquipmentUi::FaceArmor},
        {"BodyArmor", Item::EquipmentPart::Body, &Ui::EquipmentUi::BodyArmor},
        {"TopsArmor", Item::EquipmentPart::Tops, &Ui::EquipmentUi::TopsArmor},
        {"HandArmor", Item::EquipmentPart::Hand, &Ui::EquipmentUi::HandArmor},
        {"LegArmor", Item::EquipmentPart::Leg, &Ui::EquipmentUi::LegArmor},
        {"ShoesArmor", Item::EquipmentPart::Shoes, &Ui::EquipmentUi::ShoesArmor},
        {"KnapsackArmor", Item::EquipmentPart::Knapsack, &Ui::EquipmentUi::KnapsackArmor},
        {"LongWeapon", Item::EquipmentPart::GunWeapon, &Ui::EquipmentUi::LongWeapon},
        {"MeleeWeapon", Item::EquipmentPart::MeleeWeapon, &Ui::EquipmentUi::MeleeWeapon},
    };
    GameObject& slotsParent = engine::FindUiPath(equipmentObject, "Slots", layout);
    for (const Place& place : kPlaces) {
        const JsonNode at = places[place.name];
        GameObject& widget = engine::BuildUi(c.scene, slotNode, &slotsParent.transform());
        widget.SetName(place.name);
        FinishSlotWidget(widget, slotNode, true, place.part);
        auto* rect = widget.GetComponent<engine::RectTransform>();
        // Anchor and pivot are both the top left corner, so the content's positions are measured
        // from there with y pointing up: (10, -20) puts the slot's corner 10 to the right and 20
        // down.
        rect->SetAnchors({0, 1}, {0, 1});
        rect->SetPivot({0, 1});
        rect->SetAnchoredPosition(at["position"].AsVector2());
        rect->SetSizeDelta(at["size"].AsVector2());
        // Works only after FinishSlotWidget, which has added the EquipmentSlot that is looked up
        // here.
        equipment.*(place.field) = widget.GetComponent<Ui::EquipmentSlot>();
        // The part's name along the slot's bottom edge, clear of the item's icon and name.
        GameObject& partLabel = engine::CreateUiObject(c.scene, "PartLabel", &widget.transform());
        // Put first among the siblings, so the label comes before the item widget and not after
        // it.
        partLabel.transform().SetSiblingIndex(0);
        auto* labelRect = partLabel.GetComponent<engine::RectTransform>();
        labelRect->SetAnchors({0, 0}, {0, 0});
        labelRect->SetPivot({0, 0});
        labelRect->SetAnchoredPosition({8, 4});
        labelRect->SetSizeDelta({80, 28});
        auto& labelText = partLabel.AddComponent<engine::Text>();
        labelText.SetText(at.String("label"));
        labelText.SetFontSize(at.FloatOr("labelSize", 24, 8, 100));
        labelText.SetColor({1, 1, 1, 0.45f});
        labelText.SetAlignment(engine::TextAnchor::LowerLeft);
    }

    // Opening a searched crate shows the backpack and the equipment beside it; closing either closes both.
    engine::Ref<Ui::InventoryUi> backpackRef(backpack);
    engine::Ref<Ui::BoxUi> crateRef(crate);
    engine::Ref<Ui::EquipmentPlaneUi> planeRef(plane);
    // This starts a chain: the crate opens the backpack, and the backpack's own OpenEvent then
    // brings up the equipment plane. The test leaves a backpack that is already open alone.
    crate.OpenEvent.AddListener([backpackRef] {
        if (Ui::InventoryUi* b = backpackRef.Get(); b && !b->IsShown()) b->OpenInventoryUi();
    });
    crate.CloseEvent.AddListener([backpackRef] {
        if (Ui::InventoryUi* b = backpackRef.Get(); b && b->IsShown()) b->CloseInventoryUi();
    });
    // The plane is made active before its tab is chosen, and opening the backpack always starts on
    // the equipment tab.
    backpack.OpenEvent.AddListener([planeRef] {
        if (Ui::EquipmentPlaneUi* e = planeRef.Get()) {
            e->gameObject().SetActive(true);
            e->ShowEquipmentUi();
        }
    });
    // The close handlers of backpack and crate call each other. The IsShown tests end the round,
    // which relies on a panel no longer counting as shown when its CloseEvent is raised.
    backpack.CloseEvent.AddListener([planeRef, crateRef] {
        if (Ui::EquipmentPlaneUi* e = planeRef.Get()) e->gameObject().SetActive(false);
        if (Ui::BoxUi* b = crateRef.Get(); b && b->IsShown()) b->close();
    });
    ButtonAt(root, "BackpackPlane/BackpackPanel/CloseButton", layout).onClick.AddListener([backpackRef] {
        if (Ui::InventoryUi* b = backpackRef.Get()) b->CloseInventoryUi();
    });
    ButtonAt(root, "CratePanel/CloseButton", layout).onClick.AddListener([crateRef] {
        if (Ui::BoxUi* b = crateRef.Get()) b->close();
    });
    ButtonAt(root, "EquipmentPlane/Tabs/Equipment", layout).onClick.AddListener([planeRef] {
        if (Ui::EquipmentPlaneUi* e = planeRef.Get()) e->ShowEquipmentUi();
    });
    ButtonAt(root, "EquipmentPlane/Tabs/State", layout).onClick.AddListener([planeRef] {
        if (Ui::EquipmentPlaneUi* e = planeRef.Get()) e->ShowStateUi();
    });

    // The panels follow the backpack and the equipment while they are shown.
    engine::Ref<Ui::EquipmentUi> equipmentRef(equipment);
    if (c.backpack)
        c.backpack->UpdateEvent.AddListener([backpackRef] {
            if (Ui::InventoryUi* b = backpackRef.Get(); b && b->IsShown()) b->UpdateSlots();
        });
    if (c.equip) {
        auto refresh = [equipmentRef] {
            // Asks for activeInHierarchy because it is the plane above this panel that is switched
            // off on closing; the panel's own flag would not show that.
            if (Ui::EquipmentUi* e = equipmentRef.Get(); e && e->gameObject().activeInHierarchy()) e->UpdateSlots();
        };
        // The five hooks have the same type without arguments, so one handler covers putting on,
        // removing and replacing weapons.
        for (engine::EventHook<>* hook : {&c.equip->EquipmentGunEvent, &c.equip->RemoveGunEvent,
                                          &c.equip->EquipmentMeleeWeaponEvent, &c.equip->RemoveMeleeWeaponEvent,
                                          &c.equip->ReplaceMeleeWeaponEvent})
            hook->AddListener(refresh);
    }
    backpack.DropSound = j.String("DropSound", "");
    // Ties the panel to the player's items once at build time. It has to follow the wiring of the
    // template, grid and popup, and come before the panel is hidden below.
    if (c.backpack) backpack.Open(c.backpack->itemEntities, backpack.ContainerkName ? backpack.ContainerkName->text() : "", c.backpack);
    backpackObject.SetActive(false);
    planeObject.SetActive(false);
    return p;
}

// The player's interaction screen, under the player object.
Ui::InteractivrUI& BuildScreen(Context& c, const JsonNode& j) {
    const JsonNode layout = j["layout"];
    GameObject& root = engine::BuildUi(c.scene, layout, &c.player->transform());
    auto& screen = root.AddComponent<Ui::InteractivrUI>();
    screen.ProgressBarSlider = &Need<engine::Slider>(root, "ProgressBar", layout, "a slider");
    screen.InteractiveTipText = &Need<engine::Text>(root, "ProgressBar/Tip", layout, "a text");
    const Vector2 cd = j["RandomCheckCd"].AsVector2();
    // x is the lower bound and y the upper one: (2, 5) and (3, 3) pass, while (5, 2) and (-1, 4)
    // fail.
    if (cd.x < 0 || cd.y < cd.x) j["RandomCheckCd"].Fail("expected 0 <= lower bound <= upper bound");
    screen.RandomCheckCd = cd;
    screen.CheckProbability = j.FloatOr("CheckProbability", 0, 0, 1);
    // The lower limit of 0.01 keeps the rate above zero, so a search cannot be slowed to a
    // standstill by the content.
    screen.InteractiveRate = j.FloatOr("InteractiveRate", 1, 0.01f, 100);

    auto& press = Need<engine::Image>(root, "ProgressBar/HoldButton", layout, "an image");
    screen.Press = &press;
    auto& hold = press.gameObject().AddComponent<Ui::PressButton>();
    engine::Ref<Ui::InteractivrUI> screenRef(screen);
    // Pressing and releasing are a pair: the first speeds the search up and the second ends that,
    // so both listeners are needed for a hold to work.
    hold.PresseEvent.AddListener([screenRef] {
        if (Ui::InteractivrUI* s = screenRef.Get()) s->AccelerateInteractive();
    });
    hold.UpEvent.AddListener([screenRef] {
        if (Ui::InteractivrUI* s = screenRef.Get()) s->StopAccelerateInteractive();
    });

    engine::Ref<Controller::TopDownController> controllerRef(c.controller);
    // The four buttons below share this handler. They differ in when they are shown, while what
    // happens on a click is left to the controller's Interactive().
    auto interact = [controllerRef] {
        if (Controller::TopDownController* p = controllerRef.Get()) p->Interactive();
    };
    engine::Button& doorButton = ButtonAt(root, "Buttons/DoorButton", layout);
    doorButton.onClick.AddListener(interact);
    doorButton.gameObject().AddComponent<Ui::DoorUi>();
    screen.OpenDoorUi = &doorButton.gameObject();
    engine::Button& searchButton = ButtonAt(root, "Buttons/SearchButton", layout);
    searchButton.onClick.AddListener(interact);
    searchButton.gameObject().AddComponent<Ui::RumageUi>();
    screen.RumageUi = &searchButton.gameObject();
    engine::Button& pickupButton = ButtonAt(root, "Buttons/PickupButton", layout);
    pickupButton.onClick.AddListener(interact);
    screen.PickupUi = &pickupButton.gameObject();
    // Crates with authored contents have their own button; they are wired here, not by a button class.
    engine::Button& openButton = ButtonAt(root, "Buttons/OpenButton", layout);
    openButton.onClick.AddListener(interact);
    // Only interactables already in the list are seen, so the houses and crates must be built
    // before this screen.
    for (CanInteractive::CanInteractive* target : c.interactables)
        if (target->interactiveType == CanInteractive::InteractiveType::Box)
            Ui::ShowWhileInside(*target, openButton.gameObject());
    // Hidden after the wiring, so the button is off until the player stands inside such a crate's
    // trigger.
    openButton.gameObject().SetActive(false);

    const JsonNode check = j["skillCheck"];
    // The lookups below start from the dial and not from the screen's root, so the layout must
    // nest the pointer, areas and texts under "Detector".
    GameObject& dial = engine::FindUiPath(root, "Detector", layout);
    auto& detector = dial.AddComponent<Ui::ProgressDetector>();
    detector.Pointer = &Need<engine::Image>(dial, "Pointer", layout, "an image");
    detector.DetectorAreaIn = &Need<engine::Image>(dial, "AreaIn", layout, "an image");
    detector.DetectorAreaOut = &Need<engine::Image>(dial, "AreaOut", layout, "an image");
    detector.DetectorBackground = &Need<engine::Image>(dial, "Background", layout, "an image");
    detector.SuccessText = &Need<engine::Text>(dial, "SuccessText", layout, "a text");
    detector.FailText = &Need<engine::Text>(dial, "FailText", layout, "a text");
    detector.DetectorTime = check.Float("DetectorTime", 0.1f, 60);
    detector.EnterProgressDetectorSound = check.String("EnterProgressDetectorSound", "");
    detector.EnterProgressDetectorSoundVolume = check.FloatOr("EnterProgressDetectorSoundVolume", 1, 0, 4);
    detector.SuccessSound = check.String("SuccessSound", "");
    detector.SuccessSoundVolume = check.FloatOr("SuccessSoundVolume", 1, 0, 4);
    detector.FailSound = check.String("FailSound", "");
    detector.FailSoundVolume = check.FloatOr("FailSoundVolume", 1, 0, 4);
    // Both results start hidden, so neither text shows before a check has been decided.
    detector.SuccessText->gameObject().SetActive(false);
    detector.FailText->gameObject().SetActive(false);
    screen.progressDetector = &detector;
    // Closes the circle: the buttons call the controller, and the controller reaches this screen
    // through its own field.
    if (c.controller) c.controller->interactivrUI = &screen;
    return screen;
}

// The game screen's quick equipment bar, health and stamina bars and backpack button.
void BuildHudParts(Context& c, const JsonNode& j, const Panels& panels) {
    const JsonNode layout = j["layout"];
    // Built without a parent, unlike the interaction screen, which hangs under the player.
    GameObject& root = engine::BuildUi(c.scene, layout, nullptr);

    auto& stats = root.AddComponent<Ui::StatsUI>();
    stats.HealthBar = &Need<engine::Slider>(root, "Stats/Health", layout, "a slider");
    stats.StaminaBar = &Need<engine::Slider>(root, "Stats/Stamina", layout, "a slider");
    stats.FlameUpdate = j.FloatOr("FlameUpdate", 1, 1, 10000);
    stats.characterController = c.vitals;
    if (c.vitals) {
        engine::Ref<Ui::StatsUI> statsRef(stats);
        // The event hands over the character it was raised for, so the bars are updated from that
        // argument.
        c.vitals->UpdateHealthEvent.AddListener([statsRef](Controller::QCharacterController& v) {
            if (Ui::StatsUI* s = statsRef.Get()) s->UpDateStatsUi(v);
        });
    }

    GameObject& barObject = engine::FindUiPath(root, "QuickBar", layout);
    auto& bar = barObject.AddComponent<Ui::QuickEquipmentBar>();
    bar.LongRangeImage = &Need<engine::Image>(barObject, "Gun", layout, "an image");
    bar.LongRangeDurable = &Need<engine::Slider>(barObject, "Gun/Durable", layout, "a slider");
    bar.BulletAmountImage = &Need<engine::Image>(barObject, "Ammo", layout, "an image");
    bar.BulletAmountText = &Need<engine::Text>(barObject, "Ammo/Count", layout, "a text");
    bar.MeleeImage = &Need<engine::Image>(barObject, "Melee", layout, "an image");
    bar.MeleeDurable = &Need<engine::Slider>(barObject, "Melee/Durable", layout, "a slider");
    bar.equipController = c.equip;
    if (c.equip) {
        // The bar's round count follows the backpack: rounds picked up, dropped, destroyed or loaded.
        if (c.backpack) {
            engine::Ref<Controller::EquipController> equipRef(c.equip);
            // The listener does not touch the bar itself; it has the equip controller recount the
            // rounds for the current gun, so there is one place that does the counting.
            c.backpack->UpdateEvent.AddListener([equipRef] {
                if (Controller::EquipController* e = equipRef.Get()) e->UpdateCurrtentGunAllBullet();
            });
        }
        engine::Ref<Ui::QuickEquipmentBar> barRef(bar);
        auto refresh = [barRef] {
            if (Ui::QuickEquipmentBar* b = barRef.Get()) b->UpdateQuickSlot();
        };
        // The same five events that refresh the equipment panel, so bar and panel change together.
        for (engine::EventHook<>* hook : {&c.equip->EquipmentGunEvent, &c.equip->RemoveGunEvent,
                                          &c.equip->EquipmentMeleeWeaponEvent, &c.equip->RemoveMeleeWeaponEvent,
                                          &c.equip->ReplaceMeleeWeaponEvent})
            hook->AddListener(refresh);
    }

    GameObject& cardObject = engine::FindUiPath(root, "WeaponCard", layout);
    auto& card = cardObject.AddComponent<Ui::ItemDetails>();
    card.WeaponIcon = &Need<engine::Image>(cardObject, "Icon", layout, "an image");
    card.WeaponName = &Need<engine::Text>(cardObject, "Name", layout, "a text");
    card.WeaponDescribe = &Need<engine::Text>(cardObject, "Describe", layout, "a text");
    card.WeaponCd = &Need<engine::Text>(cardObject, "Cd", layout, "a text");
    card.WeaponRange = &Need<engine::Text>(cardObject, "Range", layout, "a text");
    card.WeaponDamage = &Need<engine::Text>(cardObject, "Damage", layout, "a text");
    cardObject.SetActive(false);
    // Tapping the gun on the quick bar, or the automatic shooter's weapon panel, shows the automatic
    // shooter's weapon card; tapping either again, or the card, hides it.
    engine::Ref<Ui::ItemDetails> cardRef(card);
    // The card's own active flag is the only state, so the gun, the shooter panel and the card
    // cannot disagree about whether it is open.
    const auto toggleCard = [cardRef] {
        if (Ui::ItemDetails* d = cardRef.Get()) {
            if (d->gameObject().activeSelf())
                d->HideItemDetails();
            else
                d->ShowItemDetails();
        }
    };
    ButtonAt(barObject, "Gun", layout).onClick.AddListener(toggleCard);
    // The panel is optional. Where the level has none, the gun on the quick bar is still there to
    // open the card.
    if (Ui::TDAutoShooterUi* shooterPanel = c.scene.FindObjectOfType<Ui::TDAutoShooterUi>(true)) {
        engine::GameObject& panelObject = shooterPanel->gameObject();
        engine::Button* panelButton = panelObject.GetComponent<engine::Button>();
        if (!panelButton) panelButton = &panelObject.AddComponent<engine::Button>();
        panelButton->onClick.AddListener(toggleCard);
    }
    engine::Button* cardButton = cardObject.GetComponent<engine::Button>();
    if (!cardButton) cardButton = &cardObject.AddComponent<engine::Button>();
    // Only hides, and needs no toggle, since the card can be tapped only while it is shown.
    cardButton->onClick.AddListener([cardRef] {
        if (Ui::ItemDetails* d = cardRef.Get()) d->HideItemDetails();
    });

    engine::Ref<Ui::InventoryUi> backpackRef(panels.backpack);
    // Closing through this button runs the same CloseEvent as the panel's own button, so the
    // equipment plane and a crate panel that is open go with it.
    ButtonAt(root, "BackpackButton", layout).onClick.AddListener([backpackRef] {
        if (Ui::InventoryUi* b = backpackRef.Get()) b->ToggleInventoryUi();
    });
}

// Leaving an interactable's trigger cancels its search and closes its crate's panel.
void WireLeaving(Context& c, Ui::InteractivrUI& screen, Ui::BoxUi& cratePanel) {
    // Must come after the panels and the screen, since it joins the interactables gathered at the
    // start to both of them.
    engine::Ref<Ui::InteractivrUI> screenRef(screen);
    engine::Ref<Ui::BoxUi> panelRef(cratePanel);
    for (CanInteractive::CanInteractive* target : c.interactables) {
        // The field set by the builders is used first and the children are searched only if it is
        // empty. A target with no trigger at all is skipped, as it has nothing to leave.
        CanInteractive::QInteractiveTriger* trigger = target->Triger.Get();
        if (!trigger) trigger = target->gameObject().GetComponentInChildren<CanInteractive::QInteractiveTriger>(true);
        if (!trigger) continue;
        // Null for a door, which holds no items. The handler uses the pointer only to compare
        // addresses and does not read through it.
        const auto* crate = dynamic_cast<const Inventory::Inventory*>(target);
        trigger->ExitEvent.AddListener([screenRef, panelRef, crate] {
            if (Ui::InteractivrUI* s = screenRef.Get(); s && s->IsInteracting()) s->StopInteractive();
            // Closes the panel only if it shows this very crate: leaving crate A while the panel
            // shows crate B keeps it open. The crate's CloseEvent then closes the backpack too.
            if (Ui::BoxUi* p = panelRef.Get(); p && crate && p->IsShown() && p->Container() == crate) p->close();
        });
    }
}

} // namespace

void BuildInteraction(engine::Scene& scene, const JsonNode& fileName) {
    // The caller may pass the description itself or the name of a content file; from here on both
    // are handled alike.
    const JsonNode j = fileName.IsObject() ? fileName : engine::Content::Load(fileName.AsString());
    engine::Scene::BuildScope scope(scene);
    Context c(scene);
    // The game manager must already know its terrain and player at this point, because both are
    // read once and not looked up again.
    if (const auto* game = Manager::GameManager::Instance) {
        if (const GameObject* terrain = game->CurTerrain.Get()) c.ground = terrain->GetComponent<engine::Terrain>();
        c.player = game->Player.Get();
    }
    if (!c.player) fileName.Fail("the interactables need the player, and there is none");
    c.controller = c.player->GetComponent<Controller::TopDownController>();
    c.backpack = c.player->GetComponent<Inventory::QInventory>();
    c.equip = c.player->GetComponent<Controller::EquipController>();
    c.vitals = c.player->GetComponent<Controller::QCharacterController>();
    c.trigerTag = c.player->tag();
    // Each layer key is optional, and without it the "Default" layer is used.
    c.obstacleLayer = LayerOr(j, "obstacleLayer", "Default");
    c.interactiveLayer = LayerOr(j, "triggerLayer", "Default");

    // Sprites are registered before a layout is built, so that the images made below can find
    // them, and the loot pools are loaded before the crates that name them.
    if (j.Has("sprites")) engine::SpriteRegistry::Load(engine::Content::Load(j.String("sprites")));
    c.pools = CanInteractive::LoadLootPoors(engine::Content::Load(j.String("lootPools")));

    const JsonNode kinds = j["crateKinds"];
    if (j.Has("houses"))
        for (const JsonNode& h : j["houses"].Elements()) BuildHouse(c, j["houseStyle"], kinds, h);
    // These have no parent, so "at" is a world place and the height comes from the terrain; crates
    // listed in a house use the house's own coordinates instead.
    if (j.Has("crates"))
        for (const JsonNode& e : j["crates"].Elements())
            BuildCrate(c, kinds, e, nullptr, OnGround(c, e["at"].AsVector2()), e.FloatOr("yaw", 0, -360, 360));
    BuildDroppedTemplate(c, j["droppedItem"]);

    // The screen comes first because the panels keep a pointer to it. The link back to the crate
    // panel can only be set once the panels exist.
    Ui::InteractivrUI& screen = BuildScreen(c, j["screen"]);
    const Panels panels = BuildPanels(c, j["panels"], screen);
    screen.boxUi = panels.crate;
    BuildHudParts(c, j["hud"], panels);
    WireLeaving(c, screen, *panels.crate);
}

} // namespace Quarn::Level
