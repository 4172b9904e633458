/*
 * Builds what happens around the player in a level: clock and weather, the helicopter arrival,
 * airdrops and advert rewards, vehicles, the flashlight, supplies and tower upgrades.
 * BuildWorldEvents runs the steps in a fixed order: templates come before pools, and both before
 * the sections that look them up by name. The world's screen is built once, and the sections find
 * their buttons and texts in it by path. Vehicle templates are read at load but return builders
 * that run at each spawn. Button and event listeners hold an engine::Ref to their target and do
 * nothing when it gives null.
 */
#include "game/Level/WorldEventsBuilder.h"

#include "game/Level/MusicBuilder.h"
#include "game/Manager/MusicManager.h"

#include "engine/ads/AdOverlay.h"
#include "engine/ads/AdProvider.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/Airdrop/AirdropManager.h"
#include "game/Community/Community.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Controller/TopDownController.h"
#include "game/Intensify/IntensifyCatalogue.h"
#include "game/Intensify/IntensifyManager.h"
#include "game/Item/GunDB.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Level/TemplateKinds.h"
#include "game/Manager/ADManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Manager/QSceneManager.h"
#include "game/Manager/RewardManager.h"
#include "game/Manager/VehicleManager.h"
#include "game/Other/Flashlight.h"
#include "game/Other/Parachute.h"
#include "game/Other/Parachuting.h"
#include "game/TimeWeatherManager/TimeWeatherManager.h"
#include "game/Triger/TrigerDoor.h"
#include "game/Triger/TrigerEnterVehicle.h"
#include "game/Ui/ADRewardButton.h"
#include "game/Ui/AdMallUi.h"
#include "game/Ui/AnimatorTextPro.h"
#include "game/Ui/EnterUi.h"
#include "game/Ui/LoadPlane.h"
#include "game/Ui/UiManager.h"
#include "game/Vehicle/AutoRotateTarget.h"
#include "game/Vehicle/DrivableVehicle.h"
#include "game/Vehicle/VehicleDurability.h"

#include <algorithm>
#include <set>

namespace Quarn::Level {
namespace {

using engine::GameObject;
using engine::JsonNode;
using engine::Vector3;

// Gives the index of a named layer or fails at the node that named it, so callers need not check
// for a negative result.
int LayerNamed(const JsonNode& node) {
    const int layer = engine::Layers::NameToLayer(node.AsString());
    if (layer < 0) node.Fail("no layer is named \"" + node.AsString() + "\"");
    return layer;
}

// Joins the named layers into one mask, so the order of the names does not matter. An empty list
// gives a default LayerMask.
engine::LayerMask MaskOf(const JsonNode& names) {
    engine::LayerMask mask;
    for (const JsonNode& n : names.Elements()) mask = mask | engine::LayerMask::Of(LayerNamed(n));
    return mask;
}

// A primitive part of a model, read and checked when the level loads.
struct PartSpec {
    // Held as plain values, so that a template's builder can keep the list and use it long after
    // the JSON was read.
    std::string name;
    engine::PrimitiveType type;
    Vector3 at, size, euler;
    engine::Color color;
    // Marks the part whose material AddParts hands back to its caller.
    bool emission;
};

// [{ "name", "shape", "at", "size", "euler", "color", "emission" }]
std::vector<PartSpec> ReadParts(const JsonNode& parts) {
    // The index from AsChoice is cast straight to engine::PrimitiveType, so this list must keep
    // the order of that enumeration.
    static const std::vector<std::string_view> shapes = {"Cube", "Sphere", "Capsule", "Cylinder", "Cone"};
    std::vector<PartSpec> out;
    for (const JsonNode& part : parts.Elements()) {
        // Accept lists the keys an entry may hold. A new key has to be added to this list as well
        // as read below; the same goes for the other Accept calls.
        part.Accept({"name", "shape", "at", "size", "euler", "color", "emission"});
        out.push_back({part.String("name", "Part"), static_cast<engine::PrimitiveType>(part["shape"].AsChoice(shapes)),
                       part.Vec3Or("at", {}), part.Vec3Or("size", Vector3::One()), part.Vec3Or("euler", {}),
                       part.ColorOr("color", engine::Color::White()), part.Bool("emission", false)});
    }
    return out;
}

// Returns the material of the last part that glows ("emission": true), if any.
std::shared_ptr<engine::Material> AddParts(GameObject& parent, const std::vector<PartSpec>& parts) {
    // Material::Create is called once for each part, so a caller that later changes the returned
    // material does not have to think of the other parts. The result stays null when no part
    // glows.
    std::shared_ptr<engine::Material> glowing;
    for (const PartSpec& part : parts) {
        auto material = engine::Material::Create(part.color);
        if (part.emission) glowing = material;
        engine::AddPrimitivePart(parent, part.name, part.type, part.at, part.size, material,
                                 engine::Quaternion::Euler(part.euler));
    }
    return glowing;
}

// For models built at once from the JSON. Builders that run later use the overload above with
// parts read beforehand.
std::shared_ptr<engine::Material> AddParts(GameObject& parent, const JsonNode& parts) {
    return AddParts(parent, ReadParts(parts));
}

// Callers keep the address of the result, so the entry in the scene's library must stay in place
// for as long as they use it. The template has to be loaded before it is asked for.
const engine::Template& TemplateNamed(engine::Scene& scene, const JsonNode& node) {
    const engine::Template* t = scene.Templates().Find(node.AsString());
    if (!t) node.Fail("no template is named \"" + node.AsString() + "\"");
    return *t;
}

// An empty name passes unchecked, so content can leave a sound out. Any other name must be a group
// of the scene's sound bank, which therefore has to be filled before this runs.
std::string SoundNamed(engine::Scene& scene, const JsonNode& node) {
    std::string name = node.AsString();
    if (!name.empty() && !scene.Service<engine::AudioManager>().bank().FindGroup(name))
        node.Fail("no sound group is named \"" + name + "\"");
    return name;
}

// An empty name passes, as with sounds. With no PoolManager any other name fails just like an
// unknown one. Pools from the world's own "pools" section can be named because BuildPools runs
// before the callers.
std::string PoolNamed(const JsonNode& node) {
    std::string name = node.AsString();
    const Manager::PoolManager* pools = Manager::PoolManager::Instace;
    if (!name.empty() && (!pools || !pools->GetPoolgByName(name))) node.Fail("no pool is named \"" + name + "\"");
    return name;
}

// A curve over the hour: [[hour, value], ...], at least one key.
engine::Curve ReadCurve(const JsonNode& keys) {
    if (!keys.IsArray() || keys.Size() == 0) keys.Fail("expected a curve of at least one [hour, value] key");
    std::vector<engine::CurveKey> list;
    // Starts below 0, so that a first key at hour 0 passes the rising test.
    float last = -1;
    for (const JsonNode& k : keys.Elements()) {
        if (!k.IsArray() || k.Size() != 2) k.Fail("expected [hour, value]");
        const float hour = k.At(0).AsFloat(0, 24);
        // Two keys at the same hour are refused as well. That keeps the time difference, by which
        // the slope is divided below, from being zero.
        if (hour <= last) k.At(0).Fail("expected the hours in rising order");
        last = hour;
        // The tangents start at 0 and are filled in by the next loop. The first key's inTangent
        // and the last key's outTangent keep that 0.
        list.push_back({hour, k.At(1).AsFloat(0, 10), 0, 0});
    }
    // Straight lines between the keys: the light changes steadily through dawn and dusk.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        // Both ends of a segment get its slope. From [6, 0] to [8, 1] it is 1 / 2 = 0.5, so hour 7
        // gives 0.5. A key in the middle can have different tangents on its two sides, which makes
        // a corner there. A curve of one key never enters the loop.
        const float slope = (list[i + 1].value - list[i].value) / (list[i + 1].time - list[i].time);
        list[i].outTangent = slope;
        list[i + 1].inTangent = slope;
    }
    return engine::Curve(std::move(list));
}

// Packs the clock as x = day, y = hour, z = minute, w = second, so [1, 8, 30, 0] is half past
// eight on day 1. The hour stops at 23 here, while a curve's keys may go up to 24 to close the
// day.
engine::Vector4 ReadClockValue(const JsonNode& j) {
    if (!j.IsArray() || j.Size() != 4) j.Fail("expected [day, hour, minute, second]");
    return {j.At(0).AsFloat(0, 10000), j.At(1).AsFloat(0, 23), j.At(2).AsFloat(0, 59), j.At(3).AsFloat(0, 59)};
}

// Looks after a UI object found by path, and that it carries a component.
template <class T>
T& UiPart(GameObject& root, const std::string& path, const JsonNode& where) {
    // The node "where" serves to report errors: a wrong path or a missing component is blamed on
    // the UI layout and not on the section being built. The caller gets a reference to the
    // object's own component and may keep its address.
    GameObject& go = engine::FindUiPath(root, path, where);
    T* c = go.GetComponent<T>();
    if (!c) where.Fail("\"" + path + "\" lacks the part it needs (a button or a text)");
    return *c;
}

// --- the clock -----------------------------------------------------------------------------------

void BuildClock(engine::Scene& scene, const JsonNode& j, GameObject& ui, const JsonNode& layout) {
    j.Accept({"CurTime1", "DayRealTimeMinute", "DirectionIntensityCurve", "ambientIntensityCurve", "DaySound",
             "DayVolume", "NightSound", "NightVolume", "OPneShowTimeText", "NightSkyColor", "NightFogColor",
             "weathers"});
    GameObject& go = scene.CreateObject("TimeWeatherManager");
    auto& clock = go.AddComponent<TimeWeatherManager::TimeWeatherManager>();
    clock.CurTime1 = ReadClockValue(j["CurTime1"]);
    // CurTime2 has no key of its own in the content; it starts as a copy of CurTime1, so CurTime1
    // must be read first.
    clock.CurTime2 = clock.CurTime1;
    clock.DayRealTimeMinute = j.Float("DayRealTimeMinute", 0.01f, 10000);
    clock.DirectionIntensityCurve = ReadCurve(j["DirectionIntensityCurve"]);
    clock.ambientIntensityCurve = ReadCurve(j["ambientIntensityCurve"]);
    clock.DaySound = SoundNamed(scene, j["DaySound"]);
    clock.DayVolume = j.FloatOr("DayVolume", 1, 0, 4);
    clock.NightSound = SoundNamed(scene, j["NightSound"]);
    clock.NightVolume = j.FloatOr("NightVolume", 1, 0, 4);
    clock.OPneShowTimeText = j.Bool("OPneShowTimeText", false);
    // The two colours come as a pair: one alone fails, and with neither TintSky stays off. After
    // this check one Has speaks for both keys, so the black defaults below are not reached.
    if (j.Has("NightSkyColor") != j.Has("NightFogColor"))
        j.Fail("the night's sky needs both \"NightSkyColor\" and \"NightFogColor\"");
    clock.TintSky = j.Has("NightSkyColor");
    if (clock.TintSky) {
        clock.NightSkyColor = j.ColorOr("NightSkyColor", engine::Color::Black());
        clock.NightFogColor = j.ColorOr("NightFogColor", engine::Color::Black());
    }
    // The world's builder gives its light object the name "Sun", and this lookup depends on that
    // name. When nothing is found, the clock keeps the _light it was created with.
    if (GameObject* sun = scene.Find("Sun")) clock._light = sun->GetComponent<engine::Light>();

    // The weather follows what the camera follows: the parachute, the player or the vehicle.
    if (auto* camera = Controller::TopDownCamaraController::instance) {
        // A follow pointer is made only when the camera has none yet, as a child of the camera.
        // The clock then shares that one object with the camera, so the two cannot drift apart.
        if (!camera->CameraFollowPointer)
            camera->CameraFollowPointer = &scene.CreateObject("CameraFollowPointer", &camera->transform()).transform();
        clock.Play = &camera->CameraFollowPointer->gameObject();
    }

    // All four texts must exist in the layout, even when OPneShowTimeText is off.
    clock.day = &UiPart<engine::Text>(ui, "Clock/Day", layout);
    clock.hour = &UiPart<engine::Text>(ui, "Clock/Hour", layout);
    clock.min = &UiPart<engine::Text>(ui, "Clock/Minute", layout);
    clock.sen = &UiPart<engine::Text>(ui, "Clock/Second", layout);

    std::set<std::string> names;
    for (const JsonNode& w : j["weathers"].Elements()) {
        w.Accept({"WeatherName", "OpenWeather", "WeatherDuration", "BaseWeather", "WeatherPercentage", "OpenFog",
                 "FogStrength", "FogColor", "WeatherVFXPrefab", "PositionOffest", "WeatherSound", "WeatherVolume"});
        TimeWeatherManager::Weather weather;
        weather.WeatherName = w.String("WeatherName");
        // insert reports false for a name that is already in the set, so this one test refuses
        // duplicates as well as the empty name.
        if (weather.WeatherName.empty() || !names.insert(weather.WeatherName).second)
            w["WeatherName"].Fail("expected a name that no other weather has");
        weather.OpenWeather = w.Bool("OpenWeather", true);
        weather.WeatherDuration = w["WeatherDuration"].AsVector2();
        // Written as what is allowed and then negated, so that a NaN, for which each comparison is
        // false, is refused too. Equal ends are fine: [600, 600] passes, while [600, 300] fails.
        if (!(weather.WeatherDuration.x >= 0 && weather.WeatherDuration.y >= weather.WeatherDuration.x &&
              weather.WeatherDuration.y <= 864000))
            w["WeatherDuration"].Fail("expected [shortest, longest] game seconds, 0 to 864000");
        weather.BaseWeather = w.Bool("BaseWeather", false);
        weather.WeatherPercentage = w.Int("WeatherPercentage", 0, 100000);
        weather.OpenFog = w.Bool("OpenFog", false);
        weather.FogStrength = w.FloatOr("FogStrength", 0, 0, 1);
        weather.FogColor = w.ColorOr("FogColor", engine::Color::White());
        // The template is looked up only for a weather that is not a base one; for a base weather
        // the pointer keeps its default.
        if (!weather.BaseWeather) {
            if (!w.Has("WeatherVFXPrefab")) w.Fail("a weather other than the clear one needs a \"WeatherVFXPrefab\"");
            weather.WeatherVFXPrefab = &TemplateNamed(scene, w["WeatherVFXPrefab"]);
        }
        weather.PositionOffest = w.Vec3Or("PositionOffest", {});
        // This key may be left out, whereas DaySound and NightSound above are read without a Has
        // test.
        weather.WeatherSound = w.Has("WeatherSound") ? SoundNamed(scene, w["WeatherSound"]) : "";
        weather.WeatherVolume = w.FloatOr("WeatherVolume", 1, 0, 4);
        clock.weathers.push_back(std::move(weather));
    }
    // The percentages need not add up to 100: 60, 30 and 10 pass, and so do 1 and 1. A single
    // weather of 1, or a list of zeros, fails. A level with no weathers at all passes.
    int total = 0;
    for (const auto& w : clock.weathers) total += w.WeatherPercentage;
    if (!clock.weathers.empty() && total < 2) j["weathers"].Fail("expected the percentages to add up to 2 or more");
}

// --- the helicopter start ------------------------------------------------------------------------

// Turns its object about the vertical at a steady rate (the rotor).
class Spin : public engine::Component {
public:
    // Two full turns a second.
    float degreesPerSecond = 720;

protected:
    void Update() override {
        // Multiplying on the right turns the object about its own vertical axis, so the rotor
        // follows any tilt it is given. Scaling by the frame time keeps the speed the same at any
        // frame rate: at 60 frames a second it is 720 / 60 = 12 degrees a frame.
        transform().SetLocalRotation(transform().localRotation() *
                                     engine::Quaternion::Euler(0, degreesPerSecond * engine::Time::DeltaTime(), 0));
    }
};

// Places the aircraft at an offset from the player, prepares the parachute as an inactive object
// and ties the two together through the Parachuting component, which the jump button calls. The
// offset counts from where the player is at this moment, so the player must already be at the
// start point.
void BuildArrival(engine::Scene& scene, const JsonNode& j, GameObject& ui, const JsonNode& layout, GameObject& player) {
    j.Accept({"helicopterAt", "helicopterParts", "rotorParts", "rotorAt", "parachuteParts", "ParachutingOffest",
             "FallSpeed", "GroundCheckOffest", "GroundCheckDistance", "GroundLayer", "BackgroundMusic", "OpenShowRay",
              "AutoJumpTime"});
    const Vector3 start = player.transform().position();
    GameObject& helicopter = scene.CreateObject("Helicopter");
    helicopter.transform().SetPosition(start + j.Vec3("helicopterAt"));
    AddParts(helicopter, j["helicopterParts"]);
    GameObject& rotor = scene.CreateObject("Rotor", &helicopter.transform());
    rotor.transform().SetLocalPosition(j.Vec3Or("rotorAt", {}));
    AddParts(rotor, j["rotorParts"]);
    rotor.AddComponent<Spin>();

    GameObject& chute = scene.CreateObject("Parachute");
    AddParts(chute, j["parachuteParts"]);
    auto& parachute = chute.AddComponent<Other::Parachute>();
    parachute.Helicopter = &helicopter;
    parachute.ParachutingOffest = j.Vec3("ParachutingOffest");
    parachute.FallSpeed = j.Float("FallSpeed", 0.01f, 1000);
    parachute.Player = &player;
    parachute.OpenShowRay = j.Bool("OpenShowRay", false);
    // The parachute's own transform serves as the ground-check pointer, so the check goes with the
    // parachute and needs no further object.
    parachute.GroundCheckPointer = &chute.transform();
    parachute.GroundCheckOffest = j.Vec3Or("GroundCheckOffest", {});
    parachute.GroundCheckDistance = j.Float("GroundCheckDistance", 0.01f, 1000);
    parachute.GroundLayer = MaskOf(j["GroundLayer"]);
    // The name is checked even in a level where the music manager takes over below and the field
    // is cleared again.
    parachute.BackgroundMusic = SoundNamed(scene, j["BackgroundMusic"]);
    // A level with a music manager lets it start the background at the landing, so the track is played
    // once, by the one that also swaps it for the death music.
    if (scene.FindObjectOfType<Manager::MusicManager>(true)) {
        StartMusicOnLanding(scene, parachute.LandingEvent);
        parachute.BackgroundMusic.clear();
    }
    chute.SetActive(false);

    // The camera looks at the aircraft; the player leaves the world when the level starts (Parachuting).
    if (auto* camera = Controller::TopDownCamaraController::instance) camera->Target = &helicopter;

    // On the helicopter, so that it keeps counting down to the automatic jump when the button hides.
    auto& parachuting = helicopter.AddComponent<Other::Parachuting>();
    parachuting.parachute = &parachute;
    parachuting.Helicopter = &helicopter;
    parachuting.AutoJumpTime = j.Float("AutoJumpTime", 0, 3600);
    auto& jump = UiPart<engine::Button>(ui, "JumpButton", layout);
    parachuting.JumpButton = &jump.gameObject();
    // The listener holds a Ref and not a raw pointer, because the button and the helicopter are
    // separate objects and one may outlive the other. Each click asks for the component anew and
    // does nothing when it is gone. The other buttons in these functions are wired in the same
    // way.
    jump.onClick.AddListener([ref = engine::Ref<Other::Parachuting>(parachuting)] {
        if (Other::Parachuting* p = ref.Get()) p->JumpFly();
    });
}

// --- airdrops, rewards and adverts ---------------------------------------------------------------

void BuildPools(engine::Scene& scene, const JsonNode& list) {
    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    // The pools join the PoolManager the level already has; none is created here.
    if (!pools) list.Fail("the world's pools need the level's PoolManager");
    for (const JsonNode& p : list.Elements()) {
        p.Accept({"name", "template", "capacity"});
        const std::string name = p.String("name");
        // Pools are found by name, so a second one of the same name could not be told apart. The
        // level's earlier pools count too.
        if (pools->GetPoolgByName(name)) p["name"].Fail("a pool is already named \"" + name + "\"");
        GameObject& go = scene.CreateObject(name, &pools->transform());
        auto& pool = go.AddComponent<engine::ObjectPool>();
        // The template must be in the library by now, which is why BuildWorldEvents loads the
        // templates first.
        pool.Configure(TemplateNamed(scene, p["template"]), p.Int("capacity", 1, 10000));
        // Registered only after Configure, so that a pool found in this list has its template and
        // capacity.
        pools->objectPools.emplace_back(&pool);
    }
}

// The chosen index is cast to Airdrop::AirdropType, so the names must keep the order of that
// enumeration.
const std::vector<std::string_view> kKinds = {"Vehicle", "Weaponbox", "Mecha", "Mercenaries", "Revive"};

// Looks templates, pools and sounds up by name now, so that a wrong name fails the load and not a
// drop in the middle of a game. The revival screen and the reward buttons reach the manager
// through its Instance, so this has to run before them.
void BuildAirdrops(engine::Scene& scene, const JsonNode& j, GameObject& player) {
    j.Accept({"AirdropPrefab", "FallingSpeed", "FallEffectPool", "GroundEffectPool", "FallEffectOffest",
             "AirdropHeight", "VehicleList", "WeaponBoxList", "MechaList", "MercenariesList", "AirMusic",
             "FallingGroundMusic"});
    auto& drops = scene.CreateObject("AirdropManager").AddComponent<Airdrop::AirdropManager>();
    drops.AirdropPrefab = &TemplateNamed(scene, j["AirdropPrefab"]);
    drops.FallingSpeed = j.Float("FallingSpeed", 0.01f, 1000);
    drops.FallEffectPool = PoolNamed(j["FallEffectPool"]);
    drops.GroundEffectPool = PoolNamed(j["GroundEffectPool"]);
    drops.FallEffectOffest = j.Vec3Or("FallEffectOffest", {});
    drops.AirdropHeight = j.Float("AirdropHeight", 0, 1000);
    // Collects pointers into the scene's template library. An empty list is accepted here;
    // BuildRewards refuses it if a button offers that kind.
    const auto list = [&](const char* key, std::vector<const engine::Template*>& out) {
        for (const JsonNode& n : j[key].Elements()) out.push_back(&TemplateNamed(scene, n));
    };
    list("VehicleList", drops.VehicleList);
    list("WeaponBoxList", drops.WeaponBoxList);
    list("MechaList", drops.MechaList);
    list("MercenariesList", drops.MercenariesList);
    drops.AirMusic = SoundNamed(scene, j["AirMusic"]);
    drops.FallingGroundMusic = SoundNamed(scene, j["FallingGroundMusic"]);
    if (auto* vitals = player.GetComponent<Controller::QCharacterController>())
        drops.ReviveEvent.AddListener([ref = engine::Ref<Controller::QCharacterController>(vitals)] {
            // The event may come when the player is alive or already gone; then nothing happens.
            if (Controller::QCharacterController* v = ref.Get(); v && v->isDead) v->Revive();
        });
}

// The revival button stands over the death screen, and only while the player is dead.
GameObject& BuildReviveScreen(engine::Scene& scene, const JsonNode& layout, GameObject& player) {
    // A UI root of its own, apart from the world's screen, so that the two can be shown and hidden
    // separately. It is switched off at once and waits for the player's death.
    GameObject& root = engine::BuildUi(scene, layout, nullptr);
    root.SetActive(false);
    const engine::Ref<GameObject> screen(root);
    if (auto* vitals = player.GetComponent<Controller::QCharacterController>())
        vitals->DeathEvent.AddListener([screen] {
            if (GameObject* s = screen.Get()) s->SetActive(true);
        });
    // The screen is hidden again through the airdrops' ReviveEvent. Without an AirdropManager at
    // this point that listener is not added, so the airdrops have to be built first.
    if (auto* drops = Airdrop::AirdropManager::Instance)
        drops->ReviveEvent.AddListener([screen] {
            if (GameObject* s = screen.Get()) s->SetActive(false);
        });
    return root;
}

// Turns buttons that already exist in a layout into advert rewards: each gets an ADRewardButton
// with its kind, limit, waiting time and caption, and its click is connected to it. The airdrops
// and the revival screen must be built by then, since both are searched here.
void BuildRewards(engine::Scene& scene, const JsonNode& j, GameObject& ui, const JsonNode& layout,
                  GameObject& revive, const JsonNode& reviveLayout) {
    j.Accept({"OpenBanner", "buttons"});
    // The world's screen is where the advert rewards are offered.
    ui.AddComponent<Ui::AdMallUi>();
    GameObject& managers = scene.CreateObject("RewardManager");
    managers.AddComponent<Manager::RewardManager>();
    managers.AddComponent<ADManager>().OpenBanner = j.Bool("OpenBanner", false);
    const Airdrop::AirdropManager* drops = Airdrop::AirdropManager::Instance;
    for (const JsonNode& b : j["buttons"].Elements()) {
        b.Accept({"button", "airdropType", "CanRewardAmount", "RewardCd"});
        const std::string path = b.String("button");
        // The button is on the world's screen, or on the revival screen.
        const bool onRevive = revive.transform().Find(path) != nullptr;
        // The revival screen was searched first, so a path that exists on both screens belongs to
        // it. A path found on neither goes to the world's screen, where UiPart reports it against
        // that layout.
        GameObject& root = onRevive ? revive : ui;
        const JsonNode& where = onRevive ? reviveLayout : layout;
        auto& click = UiPart<engine::Button>(root, path, where);
        auto& button = click.gameObject().AddComponent<Ui::ADRewardButton>();
        button.airdropType = static_cast<Airdrop::AirdropType>(b["airdropType"].AsChoice(kKinds));
        // The list is null when there is no AirdropManager, and a null list skips the check. Only
        // a list that exists and is empty fails, so that no button offers a reward with nothing to
        // drop.
        const auto* rewards = drops ? drops->ListOf(button.airdropType) : nullptr;
        if (rewards && rewards->empty())
            b["airdropType"].Fail("the airdrop has no reward template of this kind");
        button.CanRewardAmount = b.Int("CanRewardAmount", 0, 1000);
        button.RewardCd = b.Float("RewardCd", 0, 3600);
        // The caption must be a text below the button itself: the button "Mall/Car" needs a
        // "Mall/Car/Caption".
        button.text = &UiPart<engine::Text>(root, path + "/Caption", where);
        click.onClick.AddListener([ref = engine::Ref<Ui::ADRewardButton>(button)] {
            if (Ui::ADRewardButton* r = ref.Get()) r->ClickReward();
        });
    }
}

// The built-in provider's advert, drawn over everything while it plays (windowed games only).
void BuildAdOverlay(engine::Scene& scene, const JsonNode& layout) {
    GameObject& root = engine::BuildUi(scene, layout, nullptr);
    // The component sits on the root and the panel is an object below it, so hiding the panel
    // leaves the overlay's own object active.
    auto& overlay = root.AddComponent<engine::ads::AdOverlay>();
    overlay.panel = &engine::FindUiPath(root, "Panel", layout);
    overlay.countdown = &UiPart<engine::Text>(root, "Panel/Countdown", layout);
    auto& close = UiPart<engine::Button>(root, "Panel/CloseButton", layout);
    overlay.closeButton = &close.gameObject();
    close.onClick.AddListener([ref = engine::Ref<engine::ads::AdOverlay>(overlay)] {
        if (engine::ads::AdOverlay* o = ref.Get()) o->CloseAdvert();
    });
}

// --- vehicles ------------------------------------------------------------------------------------

std::function<GameObject&(engine::Scene&)> MakeVehicle(const JsonNode& j) {
    j.Accept({"kind", "parts", "turret", "layer", "tag", "capsule", "controller", "gun", "enemyLayers", "firePoint",
             "FlameUpdate", "FireEffectPool", "MaxHealth", "UsePlayerWeapon", "VehicleCanPickupWeapon", "exitAt",
             "enterRadius", "enterTrigger", "sounds", "VehicleDeadEffectPool", "EffectOffest", "EffectScale",
             "roadEffect"});
    // Everything is read now, so that a wrong value fails the load and not the first airdrop.
    const std::vector<PartSpec> parts = ReadParts(j["parts"]);
    // Kept as a flag because the builder runs without the JSON. When it is false, turretAt and
    // turretParts are left unused.
    const bool hasTurret = j.Has("turret");
    std::vector<PartSpec> turretParts;
    Vector3 turretAt;
    if (hasTurret) {
        const JsonNode t = j["turret"];
        t.Accept({"at", "parts"});
        turretAt = t.Vec3Or("at", {});
        turretParts = ReadParts(t["parts"]);
    }
    const int layer = LayerNamed(j["layer"]);
    const std::string tag = j.String("tag", "Untagged");
    const JsonNode cap = j["capsule"];
    cap.Accept({"radius", "height"});
    const float radius = cap.Float("radius", 0.1f, 10);
    // A capsule cannot be shorter than its two round ends: radius 1.5 asks for a height of at
    // least 3, and the largest radius, 10, leaves 20 as the one height allowed.
    const float height = cap.Float("height", 2 * radius, 20);
    const JsonNode c = j["controller"];
    c.Accept({"WalkSpeed", "RunSpeed", "RotateSpeed", "GravitySpeed", "GroundLayer"});
    const float walk = c.Float("WalkSpeed", 0, 100), run = c.Float("RunSpeed", 0, 100);
    const float rotate = c.Float("RotateSpeed", 0, 2000), gravity = c.Float("GravitySpeed", 0, 100);
    const engine::LayerMask ground = MaskOf(c["GroundLayer"]);
    // A plain pointer into the shared catalogue, copied into the builder, so the catalogue entry
    // must outlive the template. It stays null when no "gun" is given, and an item of another type
    // fails below.
    const Item::GunDB* gun = nullptr;
    if (j.Has("gun")) {
        gun = Item::ItemCatalogue::Shared().Require(j["gun"]).As<Item::GunDB>();
        if (!gun) j["gun"].Fail("expected a gun of the catalogue");
    }
    // Without the key the shooter gets a default LayerMask.
    const engine::LayerMask enemies = j.Has("enemyLayers") ? MaskOf(j["enemyLayers"]) : engine::LayerMask{};
    const Vector3 firePoint = j.Vec3Or("firePoint", {0, 1, 0});
    const float flameUpdate = j.FloatOr("FlameUpdate", 20, 1, 100000);
    const std::string fireEffect = j.String("FireEffectPool", "");
    const float maxHealth = j.Float("MaxHealth", 1, 1000000);
    const bool usePlayerWeapon = j.Bool("UsePlayerWeapon", false);
    const bool pickup = j.Bool("VehicleCanPickupWeapon", false);
    const Vector3 exitAt = j.Vec3("exitAt");
    const float enterRadius = j.Float("enterRadius", 0.5f, 20);
    // "vehicle" (the default): a plain enter trigger; "door": the door's trigger, which logs its entry.
    const bool doorTrigger = j.Has("enterTrigger") && j["enterTrigger"].AsChoice({"vehicle", "door"}) == 1;
    const JsonNode s = j["sounds"];
    s.Accept({"EnterSound", "IdleSound", "RoadSound", "DrivingSound", "ExitSound", "DestorySound"});
    // A local type is enough, since the builder below copies the six values and hands on their
    // name and volume.
    struct Sound {
        std::string name;
        float volume;
    };
    // A sound that is left out becomes an empty name at volume 1, so the builder can assign all
    // six without asking which were given. A sound that is given must name its "group"; the volume
    // is optional.
    const auto sound = [&](const char* key) {
        if (!s.Has(key)) return Sound{"", 1};
        const JsonNode n = s[key];
        n.Accept({"group", "volume"});
        return Sound{n.String("group"), n.FloatOr("volume", 1, 0, 4)};
    };
    const Sound enter = sound("EnterSound"), idle = sound("IdleSound"), road = sound("RoadSound"),
                driving = sound("DrivingSound"), exit = sound("ExitSound"), destroy = sound("DestorySound");
    const std::string deadPool = j.String("VehicleDeadEffectPool", "");
    const Vector3 effectOffset = j.Vec3Or("EffectOffest", {});
    const float effectScale = j.FloatOr("EffectScale", 1, 0.01f, 100);
    engine::ParticleSettings dust;
    const bool hasDust = j.Has("roadEffect");
    if (hasDust) {
        const JsonNode d = j["roadEffect"];
        d.Accept({"color", "rate", "lifetime", "size", "speed"});
        // A steady trail: it loops and has no burst, so the particles come from "rate" alone. The
        // rate must be given, while the other values have defaults.
        dust.looping = true;
        dust.burstCount = 0;
        dust.duration = 1;
        dust.startColor = d.ColorOr("color", engine::Color::Hex(0x9c8a6a));
        dust.rate = d.Float("rate", 0, 1000);
        dust.startLifetime = d.FloatOr("lifetime", 0.8f, 0.01f, 10);
        dust.startSize = d.FloatOr("size", 0.4f, 0.01f, 10);
        dust.startSpeed = d.FloatOr("speed", 1, 0, 50);
    }

    // Runs at each spawn. The settings are captured by value, so vehicles of one template start
    // alike and later changes to one do not reach the next. The scene is the one passed in at the
    // spawn.
    return [=](engine::Scene& scene) -> GameObject& {
        // A passing name: LoadTemplates renames the root after the template once the builder
        // returns.
        GameObject& go = scene.CreateObject("Vehicle");
        go.SetLayer(layer);
        go.SetTag(tag);
        // The visible parts hang on a child of their own, while the collider and the driving
        // components sit on the root.
        GameObject& model = scene.CreateObject("Model", &go.transform());
        AddParts(model, parts);
        auto& capsule = go.AddComponent<engine::CharacterController>();
        capsule.radius = radius;
        capsule.height = height;
        // Half the height up, so that the bottom of the capsule is at the object's origin: a
        // height of 2 gives a centre at 1.
        capsule.center = {0, height / 2, 0};
        auto& controller = go.AddComponent<Controller::TopDownController>();
        // The controller starts switched off, since a fresh vehicle has no driver yet.
        controller.ActiveController = false;
        controller.WalkSpeed = walk;
        controller.RunSpeed = run;
        controller.RotateSpeed = rotate;
        controller.OpenGravity = true;
        controller.OpenGroundCheck = true;
        controller.GravitySpeed = gravity;
        controller.GroundLayer = ground;
        controller.GroundCheckPointer = &go.transform();
        controller.GroundCheckOffest = {0, 0.3f, 0};
        controller.GroundCheckDistance = 0.6f;
        controller.SlopeAngle = 45;
        controller.characterController = &capsule;
        // A vehicle gets a shooter when it has a gun of its own or uses the player's. In the
        // second case CurGun starts null if the template names no gun. A vehicle with neither has
        // no shooter and no FirePointer.
        if (gun || usePlayerWeapon) {
            auto& shooter = go.AddComponent<Controller::TDCharacterShooter>();
            shooter.CurGun = gun;
            shooter.EnemyLayer = enemies;
            shooter.FlameUpdate = flameUpdate;
            shooter.FireEffectPool = fireEffect;
            GameObject& muzzle = scene.CreateObject("FirePointer", &go.transform());
            muzzle.transform().SetLocalPosition(firePoint);
            shooter.FirePointer = &muzzle.transform();
            shooter.controller = &controller;
        }
        if (hasTurret) {
            // A child beside Model with its own parts, so that the turret can turn apart from the
            // body.
            GameObject& head = scene.CreateObject("Turret", &go.transform());
            head.transform().SetLocalPosition(turretAt);
            AddParts(head, turretParts);
            head.AddComponent<Vehicle::AutoRotateTarget>();
        }
        auto& vehicle = go.AddComponent<Vehicle::DrivableVehicle>();
        vehicle.UsePlayerWeapon = usePlayerWeapon;
        vehicle.VehicleCanPickupWeapon = pickup;
        // As a child, the exit point moves and turns with the vehicle: exitAt is an offset in the
        // vehicle's space, not a place in the world.
        GameObject& exitPoint = scene.CreateObject("ExitPointer", &go.transform());
        exitPoint.transform().SetLocalPosition(exitAt);
        vehicle.ExitPointer = &exitPoint.transform();
        vehicle.EnterSound = enter.name;
        vehicle.EnterSoundVolume = enter.volume;
        vehicle.IdleSound = idle.name;
        vehicle.IdleSoundVolume = idle.volume;
        vehicle.RoadSound = road.name;
        vehicle.RoadSoundVolume = road.volume;
        vehicle.DrivingSound = driving.name;
        vehicle.DrivingSoundVolume = driving.volume;
        vehicle.ExitSound = exit.name;
        vehicle.ExitSoundVolume = exit.volume;
        vehicle.DestorySound = destroy.name;
        vehicle.DestorydVolume = destroy.volume;
        vehicle.VehicleDeadEffectPool = deadPool;
        vehicle.EffectOffest = effectOffset;
        vehicle.EffectScale = effectScale;
        if (hasDust) {
            GameObject& trail = scene.CreateObject("RoadDust", &go.transform());
            auto& ps = trail.AddComponent<engine::ParticleSystem>();
            // Each vehicle has its own particle system with a copy of these settings, so changing
            // one trail leaves the others as they are.
            ps.settings = dust;
            vehicle.DrivableRoadEffect = &ps;
        }
        // The sphere gets its centre here, at half the capsule's height, but no radius:
        // enterRadius goes to the trigger component's TrigerRadius instead.
        auto& trigger = go.AddComponent<engine::SphereCollider>();
        trigger.SetIsTrigger(true);
        trigger.SetCenter({0, height / 2, 0});
        if (doorTrigger)
            go.AddComponent<Triger::TrigerDoor>().TrigerRadius = enterRadius;
        else
            go.AddComponent<Triger::TrigerEnterVehicle>().TrigerRadius = enterRadius;
        auto& armour = go.AddComponent<Vehicle::VehicleDurability>();
        // Both values are set, so that a new vehicle starts at full health whatever the
        // component's defaults are.
        armour.MaxHealth = maxHealth;
        armour.CurHealth = maxHealth;
        return go;
    };
}

// A plain model of primitive parts (the airdrop crate).
std::function<GameObject&(engine::Scene&)> MakeModel(const JsonNode& j) {
    // Works like MakeVehicle: the parts are read and checked at load, and the builder keeps its
    // own copy of them. It adds no collider, so whatever uses the model has to bring its own.
    j.Accept({"kind", "parts"});
    const std::vector<PartSpec> parts = ReadParts(j["parts"]);
    return [=](engine::Scene& scene) -> GameObject& {
        GameObject& go = scene.CreateObject("Model");
        AddParts(go, parts);
        return go;
    };
}

// The vehicle kind reads its sounds without the scene's sound bank; they are checked against it here.
void CheckVehicleSounds(engine::Scene& scene, const JsonNode& templates) {
    for (const auto& [name, t] : templates.Members()) {
        // Runs after LoadTemplates, so the vehicle entries have already been through the kind's
        // own reading. Templates of other kinds are passed over.
        if (t.String("kind") != "vehicle" || !t.Has("sounds")) continue;
        // SoundNamed is called for its check alone and its result is dropped. An empty group
        // passes, as elsewhere.
        for (const auto& [key, sound] : t["sounds"].Members()) SoundNamed(scene, sound["group"]);
    }
}

// Gives the layout's vehicle panel its EnterUi component and hands it to the VehicleManager and,
// if there is one, to the UiManager. The two buttons then call Enter and Exit on that same
// component.
void BuildVehiclePanel(engine::Scene& scene, GameObject& ui, const JsonNode& layout) {
    auto& vehicles = scene.CreateObject("VehicleManager").AddComponent<Manager::VehicleManager>();
    GameObject& panelObject = engine::FindUiPath(ui, "VehiclePanel", layout);
    auto& panel = panelObject.AddComponent<Ui::EnterUi>();
    auto& enter = UiPart<engine::Button>(ui, "VehiclePanel/EnterButton", layout);
    auto& exit = UiPart<engine::Button>(ui, "VehiclePanel/ExitButton", layout);
    panel.enterUi = &enter.gameObject();
    panel.ExitUi = &exit.gameObject();
    // The exit button is hidden separately from the panel, so that showing the panel brings up the
    // enter button alone.
    exit.gameObject().SetActive(false);
    panelObject.SetActive(false);
    vehicles.enterPanel = &panel;
    if (Ui::UiManager* manager = Ui::UiManager::_Instacne) manager->EnterUi = &panelObject;
    // Both click listeners copy this one Ref, so they always speak to the same panel.
    const engine::Ref<Ui::EnterUi> ref(panel);
    enter.onClick.AddListener([ref] {
        if (Ui::EnterUi* p = ref.Get()) p->Enter();
    });
    exit.onClick.AddListener([ref] {
        if (Ui::EnterUi* p = ref.Get()) p->Exit();
    });
}

// --- the flashlight ------------------------------------------------------------------------------

void BuildFlashlight(engine::Scene& scene, const JsonNode& j, GameObject& ui, const JsonNode& layout,
                     GameObject& player) {
    j.Accept({"at", "parts", "IsOpen", "beam", "top"});
    // A child of the player, so that the lamp and the lights below it move and turn with the
    // player; "at" is an offset in the player's space.
    GameObject& lamp = scene.CreateObject("Flashlight", &player.transform());
    lamp.transform().SetLocalPosition(j.Vec3("at"));
    auto& flashlight = lamp.AddComponent<Other::Flashlight>();
    // The flashlight receives the material of the glowing part, so at least one part needs
    // "emission": true for it to have one; otherwise the field is null.
    flashlight.FlashlightMat = AddParts(lamp, j["parts"]);
    flashlight.IsOpen = j.Bool("IsOpen", false);
    // Makes one light below the lamp from the section named by key. It reaches the scene, the lamp
    // and the JSON by reference, so it may be used only while this function runs. "intensity" and
    // "range" must be given; the place, direction, colour and angle have defaults.
    const auto light = [&](const char* key, const char* name, engine::LightType type) -> engine::Light& {
        const JsonNode l = j[key];
        l.Accept({"at", "euler", "color", "intensity", "range", "spotAngle"});
        GameObject& go = scene.CreateObject(name, &lamp.transform());
        go.transform().SetLocalPosition(l.Vec3Or("at", {}));
        go.transform().SetLocalRotation(engine::Quaternion::Euler(l.Vec3Or("euler", {})));
        auto& lightComponent = go.AddComponent<engine::Light>();
        lightComponent.type = type;
        lightComponent.spotAngle = l.FloatOr("spotAngle", lightComponent.spotAngle, 1, 179);
        lightComponent.color = l.ColorOr("color", engine::Color::White());
        lightComponent.intensity = l.Float("intensity", 0, 20);
        lightComponent.range = l.Float("range", 0.1f, 200);
        lightComponent.shadows = false;
        return lightComponent;
    };
    // The Light pointers belong to child objects of the lamp, so they live as long as the lamp
    // keeps those children.
    flashlight._light = &light("beam", "Beam", engine::LightType::Spot);
    flashlight.TopLight = &light("top", "TopLight", engine::LightType::Point);
    auto& button = UiPart<engine::Button>(ui, "FlashlightButton", layout);
    button.onClick.AddListener([ref = engine::Ref<Other::Flashlight>(flashlight)] {
        if (Other::Flashlight* f = ref.Get()) f->SwitchLight();
    });
}

// --- the settlement's supplies and the tower upgrades ------------------------------------------

void BuildCommunity(engine::Scene& scene, const JsonNode& j) {
    j.Accept({"FoodStock", "WaterStock", "DrugStock", "BuildingMaterialsStock", "PartStock", "FuelStock",
              "FoodConsume", "WaterConsume", "DrugConsume", "BuildingMaterialsConsume", "PartConsume",
              "FuelConsume"});
    auto& c = scene.CreateObject("Community").AddComponent<Community::Community>();
    // A supply or consumption that is left out counts as 0, and a negative amount is refused. A
    // new kind of supply needs its key in the Accept list above and a line below.
    const auto amount = [&j](const char* key) { return j.FloatOr(key, 0, 0, 1e6f); };
    c.FoodStock = amount("FoodStock");
    c.WaterStock = amount("WaterStock");
    c.DrugStock = amount("DrugStock");
    c.BuildingMaterialsStock = amount("BuildingMaterialsStock");
    c.PartStock = amount("PartStock");
    c.FuelStock = amount("FuelStock");
    c.FoodConsume = amount("FoodConsume");
    c.WaterConsume = amount("WaterConsume");
    c.DrugConsume = amount("DrugConsume");
    c.BuildingMaterialsConsume = amount("BuildingMaterialsConsume");
    c.PartConsume = amount("PartConsume");
    c.FuelConsume = amount("FuelConsume");
}

// {"TowerAddAttack": {"IntensifyDescribe": text}, ...}: each upgrade kind at most once.
void BuildIntensify(engine::Scene& scene, const JsonNode& j) {
    if (!j.IsObject()) j.Fail("expected an object of upgrade kinds");
    scene.CreateObject("IntensifyManager").AddComponent<Intensify::IntensifyManager>();
    // The entries are appended to the scene's catalogue and nothing clears it here, so a second
    // run in the same scene would list the upgrades twice.
    auto& catalogue = scene.Service<Intensify::IntensifyCatalogue>();
    for (const auto& [key, entry] : j.Members()) {
        // Searched by exact name, so upper and lower case matter. The position found is used below
        // as well as the match.
        const auto it =
            std::find(Intensify::kIntensifyTypeNames.begin(), Intensify::kIntensifyTypeNames.end(), key);
        if (it == Intensify::kIntensifyTypeNames.end())
            entry.Fail("no upgrade kind is named \"" + key + "\" (TowerAddAttack, TowerAddArmor, TowerAdd)");
        entry.Accept({"IntensifyDescribe"});
        const std::string text = entry.Text("IntensifyDescribe", 200);
        if (text.empty()) entry["IntensifyDescribe"].Fail("expected a description");
        // The position in kIntensifyTypeNames becomes the IntensifyType: the first name gives 0,
        // the second 1. The list of names and the enumeration must therefore keep the same order.
        catalogue.entries.push_back(
            {static_cast<Intensify::IntensifyType>(it - Intensify::kIntensifyTypeNames.begin()), {text}});
    }
}

} // namespace

// Has to run before a level whose templates use "vehicle" or "model" is loaded, since
// LoadTemplates knows registered kinds only and BuildWorldEvents does not call this itself.
// Running it again just replaces the two entries with the same functions.
void RegisterWorldKinds() {
    RegisterTemplateKind("vehicle", MakeVehicle);
    RegisterTemplateKind("model", MakeModel);
}

// The loading panel, shown over the black curtain when a scene load starts and carried into the next
// scene while it comes up. It wakes when shown, so only a load through the scene loader carries it.
void BuildLoadPlane(engine::Scene& scene, const JsonNode& layout) {
    GameObject& root = engine::BuildUi(scene, layout, nullptr);
    root.AddComponent<Ui::LoadPlane>();
    GameObject& panel = engine::FindUiPath(root, "Panel", layout);
    if (!panel.GetComponent<engine::Canvas>()) layout.Fail("the loading panel's \"Panel\" must be a canvas of its own");
    // Its caption blinks while the next scene comes up.
    auto& blink = panel.AddComponent<Ui::AnimatorTextPro>();
    blink.Source = &UiPart<engine::Text>(root, "Panel/Text", layout);
    blink.FadeTime = 0.8f;
    // Switched off before it is connected, so the panel stays hidden until the loader's first
    // LoadStartEvent.
    root.SetActive(false);
    // The panel is shown by this loader's event, so the loader must exist before the panel is
    // built. Without it the build fails, as nothing here would ever show the panel.
    Manager::QSceneManager* loader = Manager::QSceneManager::instance;
    if (!loader) layout.Fail("the loading panel needs the level's scene loader (the HUD's curtain)");
    loader->LoadStartEvent.AddListener([ref = engine::Ref<GameObject>(root)] {
        if (GameObject* p = ref.Get()) p->SetActive(true);
    });
}

void BuildWorldEvents(engine::Scene& scene, const JsonNode& world) {
    world.Accept({"templates", "pools", "ui", "reviveUi", "adOverlay", "loadPlane", "clock", "arrival",
                  "airdrop", "rewards", "flashlight", "community", "intensify"});
    // The player is taken from the GameManager, so both must be built before the world's events.
    // If either is missing, the build stops before anything is created.
    Manager::GameManager* game = Manager::GameManager::Instance;
    GameObject* player = game ? game->Player.Get() : nullptr;
    if (!player) world.Fail("the world's events need the level's player");
    if (world.Has("templates")) {
        LoadTemplates(scene, world["templates"]);
        CheckVehicleSounds(scene, world["templates"]);
    }
    if (world.Has("pools")) BuildPools(scene, world["pools"]);

    // The sections "ui", "clock", "airdrop", "reviveUi", "rewards", "flashlight" and "arrival" are
    // read without a Has test, so a level must bring them; the rest are optional.
    const JsonNode layout = world["ui"];
    GameObject& ui = engine::BuildUi(scene, layout, nullptr);
    // The layout node goes along with the built screen, so that a missing button or text is
    // reported at the place in the content where it belongs.
    BuildClock(scene, world["clock"], ui, layout);
    BuildAirdrops(scene, world["airdrop"], *player);
    const JsonNode reviveLayout = world["reviveUi"];
    GameObject& revive = BuildReviveScreen(scene, reviveLayout, *player);
    BuildRewards(scene, world["rewards"], ui, layout, revive, reviveLayout);
    BuildVehiclePanel(scene, ui, layout);
    BuildFlashlight(scene, world["flashlight"], ui, layout, *player);
    if (world.Has("adOverlay")) BuildAdOverlay(scene, world["adOverlay"]);
    if (world.Has("loadPlane")) BuildLoadPlane(scene, world["loadPlane"]);
    BuildArrival(scene, world["arrival"], ui, layout, *player);
    if (world.Has("community")) BuildCommunity(scene, world["community"]);
    if (world.Has("intensify")) BuildIntensify(scene, world["intensify"]);
}

// Cuts the arrival short: it jumps as the button would, then sets the parachute just above the
// player's position, so that hardly any fall is left. Without a Parachuting component, a parachute
// or a player it does nothing.
void SkipArrival(engine::Scene& scene) {
    auto* jump = scene.FindObjectOfType<Other::Parachuting>(true);
    Other::Parachute* chute = jump ? jump->parachute.Get() : nullptr;
    const GameObject* player = chute ? chute->Player.Get() : nullptr;
    if (!chute || !player) return;
    jump->JumpFly();
    // Set after JumpFly, so that this position is the one that stands. The parachute then starts
    // 0.1 above the player's position.
    chute->transform().SetPosition(player->transform().position() + Vector3{0, 0.1f, 0});
}

void BuildWorldEventsFile(engine::Scene& scene, const std::string& relativePath) {
    BuildWorldEvents(scene, engine::Content::Load(relativePath));
}

} // namespace Quarn::Level
