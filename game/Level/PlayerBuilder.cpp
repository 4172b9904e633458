/*
 * Assembles the playable character and what it works with from a JSON description: body, movement,
 * shooting, weapon models, HUD, camera, bullet pool and breakable props. BuildPlayer loads the
 * description and makes the pool and props before BuildPlayerFrom creates the character, whose
 * components are wired to each other by pointer as they are added. Weapon models are built up
 * front under two anchors, while the starting items wait in a one-shot component that hands them
 * out when it starts. The code looks up the pool, game, faction and camera managers through their
 * static instances, so the level's managers have to exist first.
 */
#include "game/Level/PlayerBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Terrain.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/CameraImpulse.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiBuilder.h"
#include "game/Ai/Destructible.h"
#include "game/Camera/CameraManager.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/PlayerAnimation.h"
#include "game/Controller/ProtectiveShield.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Factions/FactionsManager.h"
#include "game/Footstep/Footstep.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/Gun.h"
#include "game/Item/GunDB.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Item/MeleeWeapon.h"
#include "game/Item/PlayerProps.h"
#include "game/Item/WeaponHandEquip.h"
#include "game/Item/WeaponShows.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Projectile/Bullet.h"
#include "game/Ui/BulletShows.h"
#include "game/Ui/ShootHelper.h"

#include <algorithm>
#include <vector>

namespace Quarn::Level {
namespace {

using engine::GameObject;
using engine::JsonNode;
using engine::Vector3;

// A destructible prop that goes away once broken.
class BreakableProp : public Ai::Destructible {
public:
    // The base class takes the damage first, so isDead already reflects this hit. Deactivating the
    // object hides the model and switches off its collider while the object itself stays in the
    // scene.
    void BeAttack(float Damage) override {
        Destructible::BeAttack(Damage);
        if (isDead) gameObject().SetActive(false);
    }
};

// One starting item, already checked by ReadKit. The record points into the shared catalogue and
// is not owned here.
struct KitEntry {
    const Item::ItemDB* record;
    int amount;
    float durability;
    bool equip;
    int magazine; // rounds put in an equipped gun's magazine; -1 leaves it as built
};

// Fills the backpack and equips the flagged items once every model under the character has woken
// (the models hide themselves when they wake, so equipping earlier would be undone).
class StartingKit : public engine::Component {
public:
    std::vector<KitEntry> entries;
    engine::Ref<Inventory::QInventory> backpack;
    engine::Ref<Controller::EquipController> equipment;

protected:
    // Runs once. Without a backpack nothing is handed out; without an equipment controller the
    // items still go into the bag but none is equipped.
    void Start() override {
        Inventory::QInventory* bag = backpack.Get();
        Controller::EquipController* equip = equipment.Get();
        if (!bag) return;
        for (const KitEntry& e : entries) {
            Item::ItemEntityPtr entity = Item::NewItemEntity(e.record, e.amount, e.durability);
            // The order of the tests matters: the item is added whether or not it is flagged, and
            // one that the bag refuses is never equipped.
            if (!bag->Add(entity) || !e.equip || !equip) continue;
            if (!equip->Equiop(entity)) continue;
            // Comparing the entity makes sure the rounds go into the gun that this entry has just
            // equipped. Without it, an entry for another kind of item could overwrite the magazine
            // of a gun equipped earlier in the list.
            if (Item::Gun* gun = equip->EquipedGun.Get();
                gun && gun->_itemEntity == entity && e.magazine >= 0)
                gun->BulletStack = e.magazine;
        }
        // BulletStack was written directly after equipping, so the totals are worked out again and
        // the event is raised once more. Listeners such as the HUD's bullet row then show the
        // final counts.
        if (equip) {
            equip->UpdateCurrtentGunAllBullet();
            equip->EquipmentGunEvent.Invoke();
        }
        // Removes this component alone; the character it sits on stays.
        Destroy(*this);
    }
};

// A negative layer means the name is unknown. Failing here keeps that value from reaching a mask
// or an object's layer.
int LayerNamed(const JsonNode& node) {
    const int layer = engine::Layers::NameToLayer(node.AsString());
    if (layer < 0) node.Fail("no layer is named \"" + node.AsString() + "\"");
    return layer;
}

// The layers are joined with a bitwise or, so neither their order nor a repeated name changes the
// result.
engine::LayerMask MaskOf(const JsonNode& names) {
    engine::LayerMask mask;
    for (const JsonNode& n : names.Elements())
        mask = mask | engine::LayerMask::Of(LayerNamed(n));
    return mask;
}

// Primitive parts under `parent`: [{ "name", "shape", "at", "size", "euler", "color" }].
void AddParts(GameObject& parent, const JsonNode& parts) {
    // The position in this list is cast to PrimitiveType, so a shape added or moved here must
    // match the enum's order.
    static const std::vector<std::string_view> shapes = {"Cube", "Sphere", "Capsule", "Cylinder", "Cone"};
    for (const JsonNode& part : parts.Elements()) {
        auto type = static_cast<engine::PrimitiveType>(part["shape"].AsChoice(shapes));
        // A part without a size is one unit along each axis. A given size must lie between 0.001
        // and 1000, which keeps a part from being flattened to nothing or turned inside out by a
        // negative scale.
        engine::AddPrimitivePart(parent, part.String("name", "Part"), type, part.Vec3Or("at", {}),
                                 part.Has("size") ? part["size"].AsVector3(0.001f, 1000) : Vector3::One(),
                                 engine::Material::Create(part.ColorOr("color", engine::Color::White())),
                                 engine::Quaternion::Euler(part.Vec3Or("euler", {})));
    }
}

// Creates an empty child whose pose is relative to the parent, so whatever is put under it moves
// with the character. A missing position or rotation leaves it at the parent's own.
GameObject& Anchor(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                   const JsonNode& j) {
    GameObject& go = scene.CreateObject(name, &parent);
    go.transform().SetLocalPosition(j.Vec3Or("at", {}));
    go.transform().SetLocalRotation(engine::Quaternion::Euler(j.Vec3Or("euler", {})));
    return go;
}

// By GunType value.
const std::vector<std::string_view> kGunTypes = {"AssaultRifle", "Shotgun",    "Pistol",
                                                 "Rifle",        "MachineGun", "Submachine"};

// The style of a weapon record: its gun type's, or "Melee".
JsonNode StyleFor(const JsonNode& styles, const Item::WeaponDB& weapon, const std::string& id) {
    // Styles belong to a kind of weapon, not to a single record: a gun whose type has the value 2
    // uses "Pistol", and a record that is not a gun uses "Melee". The id serves the error message,
    // to show which catalogue entry needs the style.
    std::string key = "Melee";
    if (const auto* gun = weapon.As<Item::GunDB>())
        key = std::string(kGunTypes[static_cast<size_t>(gun->gunType)]);
    if (!styles.Has(key)) styles.Fail("no weapon style \"" + key + "\" for the catalogue's \"" + id + "\"");
    return styles[key];
}

// One weapon model (in the hands or on the body) for a catalogue record.
void BuildWeaponModel(engine::Scene& scene, engine::Transform& parent, const Item::WeaponDB& record,
                      const JsonNode& style, const JsonNode& sounds) {
    GameObject& model = scene.CreateObject(record.ItemName, &parent);
    AddParts(model, style["parts"]);
    const auto* gunRecord = record.As<Item::GunDB>();
    // A melee weapon stops here, so its style needs parts but none of the gun's values, such as
    // FireCd or the muzzle position.
    if (!gunRecord) {
        model.AddComponent<Item::MeleeWeapon>().weaponDB = &record;
        return;
    }
    auto& gun = model.AddComponent<Item::Gun>();
    gun.weaponDB = &record;
    gun.ammoType = gunRecord->AmmoType;
    gun.FireCd = style.Float("FireCd", 0.02f, 10);
    // Guns are built empty. A starting gun gets its rounds from StartingKit, and with a magazine
    // of -1 it keeps this zero.
    gun.BulletStack = 0;
    gun.FireSound = style.String("FireSound");
    gun.MagOutSound = sounds.String("MagOutSound");
    gun.MagINSound = sounds.String("MagINSound");
    gun.DrawSound = sounds.String("DrawSound");
    gun.HolsterSound = sounds.String("HolsterSound");
    gun.CockingSound = sounds.String("CockingSound");
    // The muzzle is a child of the model, so the point follows the gun as the character turns.
    // Both of the gun's muzzle fields share this one transform, and the flash light hangs under
    // it.
    GameObject& muzzle = scene.CreateObject("Muzzle", &model.transform());
    muzzle.transform().SetLocalPosition(style.Vec3("muzzle"));
    gun.Muzzle = &muzzle.transform();
    gun.BulletMuzzle = &muzzle.transform();
    GameObject& flash = scene.CreateObject("FireLight", &muzzle.transform());
    auto& light = flash.AddComponent<engine::Light>();
    light.type = engine::LightType::Point;
    light.color = engine::Color::Hex(0xffd27a);
    light.intensity = 2;
    light.range = 4;
    light.shadows = false;
    // The light's object starts inactive so that a gun does not glow before it has fired. The gun
    // keeps a pointer to the light and can reach its object through it.
    flash.SetActive(false);
    gun.FireLight = &light;
}

// Builds two models for each suitable catalogue record, one under the hand anchor and one under
// the back anchor, from the same style. They are separate objects with their own weapon
// components, so a change to one gun's fields does not reach its twin.
void BuildWeapons(engine::Scene& scene, GameObject& player, const JsonNode& j,
                  Controller::EquipController& equip) {
    GameObject& hand = Anchor(scene, "WeaponHandEquip", player.transform(), j["hand"]);
    GameObject& back = Anchor(scene, "WeaponShows", player.transform(), j["back"]);
    equip.WeaponHandEquip = &hand.AddComponent<Item::WeaponHandEquip>();
    equip.WeaponShows = &back.AddComponent<Item::WeaponShows>();
    const Item::ItemCatalogue& catalogue = Item::ItemCatalogue::Shared();
    const JsonNode styles = j["weaponStyles"];
    const JsonNode sounds = j["gunSounds"];
    for (const Item::ItemDB* record : catalogue.All()) {
        const auto* weapon = record->As<Item::WeaponDB>();
        // The null test comes first because the weapon type is read through that pointer. Bows and
        // records of another item type are passed over before StyleFor runs, so they cannot fail
        // the load for want of a style.
        if (!weapon || record->ItemType != Item::ItemType::Weaponn ||
            weapon->weaponType == Item::WeaponType::Bow)
            continue;
        const JsonNode style = StyleFor(styles, *weapon, std::string(catalogue.IdOf(record)));
        BuildWeaponModel(scene, hand.transform(), *weapon, style, sounds);
        BuildWeaponModel(scene, back.transform(), *weapon, style, sounds);
    }
}

void ReadController(Controller::TopDownController& c, const JsonNode& j, engine::Transform& self) {
    c.ActiveController = true;
    c.WalkSpeed = j.Float("WalkSpeed", 0, 50);
    c.RunSpeed = j.Float("RunSpeed", 0, 50);
    // The component's present value is passed as the fallback, so its own default holds when the
    // description leaves this out.
    c.smoothTime = j.FloatOr("smoothTime", c.smoothTime, 0.001f, 10);
    c.RotateSpeed = j.Float("RotateSpeed", 0, 1000);
    c.OpenGravity = j.Bool("OpenGravity");
    c.OpenGroundCheck = j.Bool("OpenGroundCheck");
    c.OpenShowRay = j.Bool("OpenShowRay", false);
    c.GravitySpeed = j.Float("GravitySpeed", 0, 100);
    c.GroundLayer = MaskOf(j["GroundLayer"]);
    // The ground check is measured from the character's own transform, with GroundCheckOffest
    // added in the description to move its starting point.
    c.GroundCheckPointer = &self;
    c.GroundCheckOffest = j.Vec3("GroundCheckOffest");
    c.GroundCheckDistance = j.Float("GroundCheckDistance", 0, 100);
    c.SlopeAngle = j.Float("SlopeAngle", -89, 89);
}

void ReadVitals(Controller::QCharacterController& v, const JsonNode& j) {
    v.MaxHealth = j.Float("MaxHealth", 1, 100000);
    // The maximum is read first because it is the upper limit here: with MaxHealth 150, a
    // CurHealth of 150 is accepted and 151 fails. Stamina follows the same order.
    v.CurHealth = j.Float("CurHealth", 0, v.MaxHealth);
    v.CurHealthReply = j.Float("CurHealthReply", 0, 1000);
    v.MaxStamina = j.Float("MaxStamina", 0, 100000);
    v.CurStamina = j.Float("CurStamina", 0, v.MaxStamina);
    v.CurStaminaReply = j.Float("CurStaminaReply", 0, 1000);
    v.WalkConsumeStamina = j.Float("WalkConsumeStamina", 0, 1000);
    v.RunConsumeStamina = j.Float("RunConsumeStamina", 0, 1000);
    v.InjureRunSpeed = j.Float("InjureRunSpeed", 0, 50);
    v.OpenAudio = j.Bool("OpenAudio");
    v.InjureSound = j.String("InjureSound", "");
    v.InjureSoundVolume = j.FloatOr("InjureSoundVolume", 1, 0, 4);
    v.HeartbeatSound = j.String("HeartbeatSound", "");
    v.HeartbeatSoundVolume = j.FloatOr("HeartbeatSoundVolume", 1, 0, 4);
    v.HitSound = j.String("HitSound", "");
    v.HitSoundVolume = j.FloatOr("HitSoundVolume", 1, 0, 4);
    v.DeathSound = j.String("DeathSound", "");
    v.DeathSoundVolume = j.FloatOr("DeathSoundVolume", 1, 0, 4);
    v.OpenFlameUpdate = j.Bool("OpenFlameUpdate", false);
    v.FlameUpdate = j.FloatOr("FlameUpdate", 1, 1, 100000);
}

// The surface sounds are required even when SimpleMode is on; just the volume and the mode itself
// have defaults.
void ReadFootsteps(Footstep::Footstep& f, const JsonNode& j) {
    f.Volume = j.FloatOr("Volume", 1, 0, 4);
    f.SimpleMode = j.Bool("SimpleMode", false);
    f.SimpleFootstepSound = j.String("SimpleFootstepSound");
    f.ConcreteFootstepSound = j.String("ConcreteFootstepSound");
    f.WoodFootstepSound = j.String("WoodFootstepSound");
    f.DirtFootstepSound = j.String("DirtFootstepSound");
    f.WaterFootstepSound = j.String("WaterFootstepSound");
    f.MetalFootstepSound = j.String("MetalFootstepSound");
    f.RockFootstepSound = j.String("RockFootstepSound");
    f.GrassFootstepSound = j.String("GrassFootstepSound");
}

void ReadShooter(Controller::TopDownShooter& s, const JsonNode& j) {
    s.AttackLayer = MaskOf(j["AttackLayer"]);
    s.RayHeight = j.Float("RayHeight", -10, 10);
    s.RayDistance = j.Float("RayDistance", 0.1f, 1000);
    s.AimRotateSpeed = j.Float("AimRotateSpeed", 0, 1000);
    s.AimWalkSpeed = j.Float("AimWalkSpeed", 0, 50);
    s.LockTime = j.Float("LockTime", 0, 60);
    s.StartBulletSpread = j.Float("StartBulletSpread", 0.01f, 179);
    s.EndBulletSpread = j.Float("EndBulletSpread", 0, 179);
    // Aiming narrows the spread from start to end, so the end may equal the start but not exceed
    // it: 30 to 5 passes, 5 to 30 fails.
    if (s.EndBulletSpread > s.StartBulletSpread)
        j["EndBulletSpread"].Fail("expected at most StartBulletSpread");
}

// An aiming guide: a world canvas lying flat under the character with two edge lines and a centre ray.
Ui::ShootHelper& BuildGuide(engine::Scene& scene, GameObject& player, const JsonNode& j,
                            Controller::TopDownShooter& shooter, float endLengthScale) {
    GameObject& root = engine::BuildUi(scene, j["ui"], &player.transform());
    // The default lift of 0.05 keeps the flat canvas from lying in the same plane as the ground,
    // where the two surfaces would flicker.
    root.transform().SetLocalPosition(j.Vec3Or("at", {0, 0.05f, 0}));
    // Lying on the ground, its up axis along the character's forward.
    root.transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
    const float scale = j.Float("scale", 0.0001f, 1);
    root.transform().SetLocalScale({scale, scale, scale});
    auto& helper = root.AddComponent<Ui::ShootHelper>();
    helper.EndLengthScale = endLengthScale;
    helper.topDownShooter = &shooter;
    // Paths are looked up under this guide's own root, so the two guides built for one shooter
    // each drive their own lines.
    auto rect = [&](const char* path) {
        return engine::FindUiPath(root, path, j["ui"]).GetComponent<engine::RectTransform>();
    };
    helper.LeftLine = rect("LeftLine");
    helper.RightLine = rect("RightLine");
    helper.CenterRay = rect("CenterRay");
    return helper;
}

// Builds the HUD layout and connects it to the player in both directions: shooting, reloading and
// equipping refresh the bullet row, and the reload button calls the shooter. Each listener holds a
// Ref, since the HUD and the character are separate objects and either may be destroyed first.
void BuildHudPieces(engine::Scene& scene, const JsonNode& j, Controller::TopDownShooter& shooter,
                    Controller::EquipController& equip) {
    const JsonNode layout = j["layout"];
    GameObject& hud = engine::BuildUi(scene, layout, nullptr);

    GameObject& row = engine::FindUiPath(hud, "BulletShows", layout);
    const int icons = j.Int("bulletIcons", 1, 200);
    const engine::Vector2 size = j["bulletIconSize"].AsVector2();
    const float gap = j.Float("bulletIconGap", 0, 100);
    const engine::Color color = j.ColorOr("bulletIconColor", engine::Color::White());
    for (int i = 0; i < icons; ++i) {
        GameObject& icon = engine::CreateUiObject(scene, "Bullet" + std::to_string(i), &row.transform());
        auto* rect = icon.GetComponent<engine::RectTransform>();
        // Anchor and pivot both sit at the middle of the left edge, so the x position below is the
        // icon's left side. With icons 6 wide and a gap of 2, they start at 0, 8 and 16.
        rect->SetAnchors({0, 0.5f}, {0, 0.5f});
        rect->SetPivot({0, 0.5f});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition({static_cast<float>(i) * (size.x + gap), 0});
        auto& image = icon.AddComponent<engine::Image>();
        image.SetColor(color);
        // The icons are display only; taking no raycasts, they do not swallow taps meant for
        // something beneath them.
        image.SetRaycastTarget(false);
    }
    auto& bullets = row.AddComponent<Ui::BulletShows>();
    bullets.equipController = &equip;
    engine::Ref<Ui::BulletShows> rowRef(bullets);
    shooter.FireEvent.AddListener([rowRef] {
        if (Ui::BulletShows* b = rowRef.Get()) b->FireUpdateBullet();
    });
    shooter.ReloadEvent.AddListener([rowRef] {
        if (Ui::BulletShows* b = rowRef.Get()) b->UpdateBullet();
    });
    // This listener is in place before StartingKit starts, so the event raised there gives the row
    // its first counts.
    equip.EquipmentGunEvent.AddListener([rowRef] {
        if (Ui::BulletShows* b = rowRef.Get()) b->UpdateBullet();
    });

    GameObject& reload = engine::FindUiPath(hud, "ReloadButton", layout);
    auto* button = reload.GetComponent<engine::Button>();
    if (!button) layout.Fail("\"ReloadButton\" needs a button");
    engine::Ref<Controller::TopDownShooter> shooterRef(shooter);
    button->onClick.AddListener([shooterRef] {
        if (Controller::TopDownShooter* s = shooterRef.Get()) s->Reload();
    });
}

// The level's bullet pool, unless the level brought its own.
void BuildBulletPool(engine::Scene& scene, const JsonNode& j) {
    // The pool hangs under the manager's object and is registered with it, so there is no way to
    // go on without one.
    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    if (!pools) j.Fail("the player's bullets need the level's PoolManager");
    // When the level has its own bullet pool, the bullet values below are neither read nor
    // checked.
    if (pools->BulletPool) return;
    // The values are read into locals because the template's function captures copies of them. It
    // can then make bullets long after this call has returned, and a bad value fails during
    // loading instead of when a bullet is created.
    const float speed = j.Float("BulletSpeed", 1, 1000);
    const float check = j.Float("_CheckDistance", 0.01f, 100);
    const float volume = j.FloatOr("Volume", 1, 0, 4);
    const float size = j.FloatOr("size", 0.08f, 0.01f, 1);
    const engine::Color color = j.ColorOr("color", engine::Color::Hex(0xffe08a));
    // The function below picks these by index, so the order here and the six assignments there
    // must change together.
    const std::string sounds[] = {j.String("ConcreteImpactSound"), j.String("WoodImpactSound"),
                                  j.String("DirtImpactSound"),     j.String("MetalImpactSound"),
                                  j.String("RockImpactSound"),     j.String("BodyImpactSound")};
    const engine::Template& bulletTemplate =
        scene.Templates().Add("PlayerBullet", [=](engine::Scene& s) -> GameObject& {
            GameObject& go = s.CreateObject("PlayerBullet");
            engine::AddPrimitivePart(go, "Tracer", engine::PrimitiveType::Capsule, {}, {size, size, size * 5},
                                     engine::Material::Create(color), engine::Quaternion::Euler(90, 0, 0));
            go.AddComponent<engine::Rigidbody>();
            auto& bullet = go.AddComponent<Projectile::Bullet>();
            bullet.BulletSpeed = speed;
            bullet._CheckDistance = check;
            bullet.Volume = volume;
            bullet.ConcreteImpactSound = sounds[0];
            bullet.WoodImpactSound = sounds[1];
            bullet.DirtImpactSound = sounds[2];
            bullet.MetalImpactSound = sounds[3];
            bullet.RockImpactSound = sounds[4];
            bullet.BodyImpactSound = sounds[5];
            return go;
        });
    GameObject& poolObject = scene.CreateObject(j.String("pool"), &pools->transform());
    auto& pool = poolObject.AddComponent<engine::ObjectPool>();
    pool.Configure(bulletTemplate, j.Int("capacity", 1, 10000), j.IntOr("prewarm", 0, 0, 10000));
    pools->objectPools.emplace_back(&pool);
    // Setting this field is also what makes a second call return early. It is done after the pool
    // has been configured, so the manager's field never points at a pool without a template.
    pools->BulletPool = &pool;
}

void BuildDestructibles(engine::Scene& scene, const JsonNode& list) {
    const auto* game = Manager::GameManager::Instance;
    const engine::GameObject* groundObject = game ? game->CurTerrain.Get() : nullptr;
    // A missing game manager, terrain object or terrain component is tolerated: the props then
    // stand at height 0.
    const engine::Terrain* ground = groundObject ? groundObject->GetComponent<engine::Terrain>() : nullptr;
    const int obstacle = engine::Layers::NameToLayer("Obstacle");
    for (const JsonNode& p : list.Elements()) {
        const engine::Vector2 at = p["at"].AsVector2();
        GameObject& prop = scene.CreateObject(p.String("name"));
        prop.SetTag(p.String("tag", "Untagged"));
        // An unknown layer name is not an error here, unlike in LayerNamed; the prop simply keeps
        // the layer it was created with.
        if (obstacle >= 0) prop.SetLayer(obstacle);
        // The description gives a ground position, so its second number is z: [12, -4] becomes x
        // 12 and z -4, with the height taken from the terrain.
        Vector3 base{at.x, 0, at.y};
        if (ground) base.y = ground->SampleHeight(base);
        prop.transform().SetPositionAndRotation(base, engine::Quaternion::Euler(0, p.FloatOr("yaw", 0), 0));
        AddParts(prop, p["parts"]);
        auto& box = prop.AddComponent<engine::BoxCollider>();
        const Vector3 solid = p.Vec3("solid");
        box.SetSize(solid);
        // Raising the centre by half the height rests the bottom of the box on the prop's origin:
        // a box 1.2 high is centred at 0.6.
        box.SetCenter({0, solid.y / 2, 0});
        auto& health = prop.AddComponent<BreakableProp>();
        health.MaxHealth = p.Float("MaxHealth", 1, 100000);
        health.CurHealth = p.Float("CurHealth", 0, health.MaxHealth);
    }
}

// The follow camera: the level's virtual camera follows this controller's point over the player.
void BuildFollowCamera(engine::Scene& scene, GameObject& player, const JsonNode& j) {
    GameObject& rigObject = scene.CreateObject("TopDownCamera");
    auto& rig = rigObject.AddComponent<Controller::TopDownCamaraController>();
    rig.CameraAngle = j.FloatOr("CameraAngle", 0, -360, 360);
    rig.CameraFollowPointerOffest = j.Vec3Or("CameraFollowPointerOffest", {});
    rig.Target = &player;
    // Without an object named CameraRig the controller is still created, but its MainCamera is
    // left as it was.
    if (GameObject* level = scene.Find("CameraRig"))
        rig.MainCamera = level->GetComponent<engine::VirtualCamera>();

    Camera::CameraManager* manager = Camera::CameraManager::_Instance;
    // The replacement is needed just when the manager and the virtual camera share one object. A
    // manager that already has its own object is kept as it is.
    if (manager && manager->mainCamera && &manager->mainCamera->gameObject() == &manager->gameObject()) {
        // The zoom rig drags its own object onto the player every frame; sharing that object with the
        // virtual camera would pull the camera down onto the player. It gets an object of its own.
        GameObject& own = scene.CreateObject("CameraManager");
        auto& moved = own.AddComponent<Camera::CameraManager>();
        moved.CameraRotateAugle = manager->CameraRotateAugle;
        moved.mainCamera = manager->mainCamera;
        // The settings are copied before this point. Destroying the component rather than its
        // object spares the virtual camera that sits beside it, and the local pointer then moves
        // to the replacement so that the player is given to the right one.
        scene.Destroy(*manager);
        manager = &moved;
    }
    if (manager) manager->Player = &player;
    if (auto* game = Manager::GameManager::Instance) game->SetPlayer(&player);
}

std::vector<KitEntry> ReadKit(const JsonNode& list) {
    const Item::ItemCatalogue& catalogue = Item::ItemCatalogue::Shared();
    std::vector<KitEntry> kit;
    for (const JsonNode& e : list.Elements()) {
        const Item::ItemDB& record = catalogue.Require(e["item"]);
        // The limit is what fits in a single stack. An item that stacks to 30 allows 1 to 30, and
        // one that cannot stack allows 1 whatever its MaxStack says. The lower bound of 1 keeps
        // the range valid if a stackable record has a MaxStack of 0.
        const int most = record.CanStack ? std::max(1, record.MaxStack) : 1;
        KitEntry entry{&record, e.IntOr("amount", 1, 1, most), e.FloatOr("durability", 100, 0, 100000),
                       e.Bool("equip", false), e.IntOr("magazine", -1, -1, 100000)};
        if (entry.equip && !record.CanEquip) e["equip"].Fail(record.ItemName + " cannot be equipped");
        // The default of -1 passes for any gun with a capacity of 0 or more. With a clip capacity
        // of 30, 30 is accepted and 31 fails.
        if (const auto* gun = record.As<Item::GunDB>(); gun && entry.magazine > gun->clipCapacity)
            e["magazine"].Fail(std::string("expected at most the gun's clip capacity ")
                                   .append(std::to_string(gun->clipCapacity)));
        kit.push_back(entry);
    }
    return kit;
}

// {"PlayerOwnProps": [{"itemDB": item id, "Amount"}]}: the starting kit as items with amounts. It lists
// the backpack's starting items, in their order and amounts, so the two never tell different stories.
Item::PlayerPropsDB ReadProps(const JsonNode& j, const std::vector<KitEntry>& kit) {
    j.Accept({"PlayerOwnProps"});
    const Item::ItemCatalogue& catalogue = Item::ItemCatalogue::Shared();
    Item::PlayerPropsDB props;
    const JsonNode list = j["PlayerOwnProps"];
    if (!list.IsArray()) list.Fail("expected a list of items with amounts");
    for (const JsonNode& e : list.Elements()) {
        e.Accept({"itemDB", "Amount"});
        const Item::ItemDB& record = catalogue.Require(e["itemDB"]);
        props.PlayerOwnProps.push_back({&record, e.Int("Amount", 1, 100000)});
    }
    // The loop runs to the longer of the two lists so that an extra item on either side is found.
    // With three kit entries and two props, the third round reports the missing prop; the other
    // way round, it reports the extra one. Both length tests stand before the element they protect
    // is read.
    for (size_t i = 0; i < std::max(kit.size(), props.PlayerOwnProps.size()); ++i) {
        if (i >= props.PlayerOwnProps.size())
            list.Fail("the backpack also starts with " + std::to_string(kit[i].amount) + " " +
                      kit[i].record->ItemName);
        const Item::SimpleItem& p = props.PlayerOwnProps[i];
        if (i >= kit.size()) list.At(i).Fail("the backpack does not start with this item");
        // Comparing addresses is enough because both records come from the same shared catalogue.
        if (p.itemDB != kit[i].record)
            list.At(i)["itemDB"].Fail("the backpack's starting item here is " + kit[i].record->ItemName);
        if (p.Amount != kit[i].amount)
            list.At(i)["Amount"].Fail("the backpack starts with " + std::to_string(kit[i].amount) + " of it");
    }
    return props;
}

} // namespace

// Creates the character from a description that is already loaded and returns it. The bullet pool
// and the destructibles are left to BuildPlayer.
engine::GameObject& BuildPlayerFrom(engine::Scene& scene, const JsonNode& j) {
    Controller::RegisterPlayerAnimation(engine::AnimatorRegistry::Global());
    const auto animatorController = engine::AnimatorController::LoadContent(j.String("animator"));
    engine::Scene::BuildScope scope(scene);

    GameObject& player = scene.CreateObject(j.String("name"));
    player.SetTag(j.String("tag"));
    const JsonNode faction = j["faction"];
    // The layer of the player's faction, else the one the description names.
    const int ownLayer = LayerNamed(j["layer"]);
    // -1 stands for no layer found, whether there is no faction manager, no such faction or no
    // layer by the faction's name; each case falls back to the description's layer. That layer has
    // been checked above even if it goes unused, so a wrong name there fails in every level.
    int layer = -1;
    if (const auto* factions = Factions::FactionsManager::Instance) {
        // The list follows the order of the Factions enum, since the position is cast to it:
        // "Player" gives 2.
        const int which = faction.AsChoice({"Enemy", "Companion", "Player", "PlayerBuilding"});
        if (const Factions::Faction* f = factions->GetFaction(static_cast<Factions::Factions>(which)))
            layer = engine::Layers::NameToLayer(f->BelongFaction);
    }
    if (layer < 0) layer = ownLayer;
    player.SetLayer(layer);
    // Without a PlayerStart object the character stays where it was created.
    if (GameObject* start = scene.Find("PlayerStart"))
        player.transform().SetPositionAndRotation(start->transform().position(),
                                                  start->transform().rotation());

    GameObject& model = scene.CreateObject("Model", &player.transform());
    AddParts(model, j["model"]);

    const JsonNode capsuleJson = j["capsule"];
    auto& capsule = player.AddComponent<engine::CharacterController>();
    capsule.radius = capsuleJson.Float("radius", 0.05f, 5);
    // A capsule cannot be shorter than its two round ends: with a radius of 0.4, the height must
    // be at least 0.8.
    capsule.height = capsuleJson.Float("height", 2 * capsule.radius, 10);
    // Centring at half the height puts the feet at the object's origin, which is the point placed
    // on PlayerStart: a height of 1.8 gives a centre of 0.9.
    capsule.center = {0, capsule.height / 2, 0};
    capsule.slopeLimit = capsuleJson.FloatOr("slopeLimit", capsule.slopeLimit, 0, 89);

    auto& animator = player.AddComponent<engine::Animator>(animatorController);
    auto& backpack = player.AddComponent<Inventory::QInventory>();
    const JsonNode bag = j["backpack"];
    backpack.InventorySpace = bag.Int("InventorySpace", 1, 200);
    backpack.SetCapacity(backpack.InventorySpace);
    backpack.AddSound = bag.String("AddSound", "");

    // Created in update order: input is read by the movement controller before the shooter aims.
    auto& controller = player.AddComponent<Controller::TopDownController>();
    ReadController(controller, j["controller"], player.transform());
    controller.characterController = &capsule;
    auto& shooter = player.AddComponent<Controller::TopDownShooter>();
    ReadShooter(shooter, j["shooter"]);
    auto& equip = player.AddComponent<Controller::EquipController>();
    auto& vitals = player.AddComponent<Controller::QCharacterController>();
    ReadVitals(vitals, j["vitals"]);
    vitals.topDownController = &controller;
    vitals.animator = &animator;
    // The shield's strength is carried with the character; nothing in the game spends it.
    auto& shield = player.AddComponent<Controller::ProtectiveShield>();
    if (j.Has("protectiveShield")) {
        const JsonNode s = j["protectiveShield"];
        s.Accept({"ProtectiveShieldHealthl"});
        shield.ProtectiveShieldHealthl = s.IntOr("ProtectiveShieldHealthl", 0, 0, 100000);
    }
    ReadFootsteps(player.AddComponent<Footstep::Footstep>(), j["footsteps"]);
    const JsonNode impulse = j["shooter"]["impulse"];
    auto& shake = player.AddComponent<engine::CameraImpulseSource>();
    shake.defaultVelocity = impulse.Vec3("velocity");
    shake.duration = impulse.Float("duration", 0.01f, 5);
    shake.frequency = impulse.Float("frequency", 0.1f, 100);

    // The weapon models have to be in place before StartingKit equips anything, and the equipment
    // controller must exist by now because it receives the two anchors.
    BuildWeapons(scene, player, j, equip);

    const float endLengthScale = j["shooter"].Float("EndLengthScale", 0.01f, 10);
    // The two guides are separate objects built from their own descriptions, but share the shooter
    // and the length scale.
    shooter.shootHelper = &BuildGuide(scene, player, j["aimGuide"], shooter, endLengthScale);
    shooter.ShowAimui = &BuildGuide(scene, player, j["showAimGuide"], shooter, endLengthScale);

    BuildHudPieces(scene, j["hud"], shooter, equip);
    BuildFollowCamera(scene, player, j["camera"]);

    // The component is filled here and acts later, when it starts. Its pointers refer to
    // components of this same character.
    auto& kit = player.AddComponent<StartingKit>();
    kit.entries = ReadKit(bag["items"]);
    kit.backpack = &backpack;
    kit.equipment = &equip;
    // The props are compared with the entries just read, so this has to follow ReadKit. A mismatch
    // fails the load.
    if (j.Has("props"))
        scene.Service<Item::PlayerProps>().props =
            ReadProps(engine::Content::Load(j.String("props")), kit.entries);
    return player;
}

// The node holds the path of the player's description, not the description itself. The pool comes
// first, so a level without a PoolManager fails before any prop or character is created.
void BuildPlayer(engine::Scene& scene, const JsonNode& player) {
    const JsonNode description = engine::Content::Load(player.AsString());
    BuildBulletPool(scene, description["bullet"]);
    if (description.Has("destructibles")) BuildDestructibles(scene, description["destructibles"]);
    BuildPlayerFrom(scene, description);
}

} // namespace Quarn::Level
