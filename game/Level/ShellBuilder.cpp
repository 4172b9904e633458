/*
 * Builds the interface and screen effects around a level from a JSON description and wires them to
 * the player's events. BuildShell looks up the character's vitals once and hands them to the steps
 * that need them; without a player those displays are still built and checked, but stay
 * unconnected. Widgets are found by path in the laid out UI, and a missing component stops the
 * build through the JSON node passed along. Callbacks hold engine::Ref handles and test them
 * before use, so one whose target is gone does nothing. The player, the HUD and the inventory
 * screens must be in the scene beforehand, since the steps search for them.
 */
#include "game/Level/ShellBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraImpulse.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/Controller/QCharacterController.h"
#include "game/Effects/BloodyFrameBeat.h"
#include "game/Effects/DamageIndicator.h"
#include "game/Effects/PrintHealth.h"
#include "game/Effects/ScreenDamage.h"
#include "game/Effects/TriggerHealth.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PostManager.h"
#include "game/Manager/QSceneManager.h"
#include "game/SeeThrough/CameraSeeThrough.h"
#include "game/SeeThrough/PlayerSeeThrough.h"
#include "game/SeeThrough/SeeThroughParent.h"
#include "game/Ui/DeathPlane.h"
#include "game/Ui/HeartRate.h"
#include "game/Ui/BackpackPlaneUi.h"
#include "game/Ui/EquipmentPlaneUi.h"
#include "game/Ui/InputUi.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/StatsUI.h"
#include "game/Ui/InventoryUi.h"
#include "game/Ui/MainMenuUi.h"
#include "game/Ui/PauseKey.h"
#include "game/Other/QuitApp.h"
#include "game/Ui/SetUpUi.h"
#include "game/Ui/TDAutoShooterUi.h"
#include "game/Ui/TDChangeWeaponUI.h"
#include "game/Ui/TrigerTip.h"
#include "game/Ui/TutorialChat.h"
#include "game/Ui/UiLookAtCamera.h"
#include "game/Ui/UiManager.h"

#include <functional>

namespace Quarn::Level {
namespace {

using engine::GameObject;
using engine::JsonNode;

// Belongs to the process, not to the scene, so reloading the level does not bring the tutorial up
// a second time.
bool tutorialShown = false;

// Returns the component T of the object at path under root. The text in what carries its own
// article, as it ends the message: "Plane1" needs an image. Fail has to throw here, because the
// pointer is dereferenced straight after the check.
template <class T>
T& Need(GameObject& root, const std::string& path, const JsonNode& where, const char* what) {
    GameObject& go = engine::FindUiPath(root, path, where);
    T* c = go.GetComponent<T>();
    if (!c) where.Fail("\"" + path + "\" needs " + what);
    return *c;
}

// A path without a button stops the build, so a layout mistake shows up at load time and not as a
// control that ignores presses.
void OnClick(GameObject& root, const std::string& path, const JsonNode& where, std::function<void()> action) {
    Need<engine::Button>(root, path, where, "a button").onClick.AddListener(std::move(action));
}

// Buttons of the shell also play the UI manager's click.
std::function<void()> WithClick(std::function<void()> action) {
    // The manager is looked up at each press and not captured, so the action still runs when there
    // is no manager to play the sound.
    return [action = std::move(action)] {
        if (Ui::UiManager* ui = Ui::UiManager::_Instacne) ui->PlayClickSound();
        action();
    };
}

// The game manager's player takes precedence, and the tag search covers a scene where the manager
// is absent or has no player set. The result is null when there is no player or it carries no
// vitals, and the steps that receive it test for that before adding listeners.
Controller::QCharacterController* PlayerVitals(engine::Scene& scene) {
    GameObject* player =
        Manager::GameManager::Instance ? Manager::GameManager::Instance->Player.Get() : nullptr;
    if (!player) player = scene.FindWithTag("Player");
    return player ? player->GetComponent<Controller::QCharacterController>() : nullptr;
}

// Joins the named layers into one mask. An unknown name fails at its own element of the list,
// before a negative number could be turned into a layer bit.
engine::LayerMask MaskOf(const JsonNode& names) {
    engine::LayerMask mask;
    for (const JsonNode& n : names.Elements()) {
        const int layer = engine::Layers::NameToLayer(n.AsString());
        if (layer < 0) n.Fail("no layer is named \"" + n.AsString() + "\"");
        mask = mask | engine::LayerMask::Of(layer);
    }
    return mask;
}

// The post-processing volume of the level and the manager that pulses it when the player is hit.
void BuildPost(engine::Scene& scene, const JsonNode& j, Controller::QCharacterController* vitals) {
    GameObject& volumeObject = scene.CreateObject("PostProcess");
    auto& volume = volumeObject.AddComponent<engine::PostProcessVolume>();
    const JsonNode p = j["profile"];
    engine::PostProcessProfile& profile = *volume.profile;
    // These are the resting values of the level. The effects are switched on here and the profile
    // is then shared with the manager below.
    profile.chromaticAberration.active = true;
    profile.chromaticAberration.intensity.Override(p.Float("chromaticAberration", 0, 1));
    profile.vignette.active = true;
    profile.vignette.intensity.Override(p.Float("vignetteIntensity", 0, 1));
    profile.vignette.smoothness.Override(p.Float("vignetteSmoothness", 0.01f, 1));
    profile.vignette.color.Override(p.ColorOr("vignetteColor", engine::Color::Black()));

    GameObject& managerObject = scene.CreateObject("PostManager");
    auto& post = managerObject.AddComponent<Manager::PostManager>();
    post.processVolume = &volume;
    // The manager gets the profile the volume itself uses and not a separate one, so a change made
    // through either of them reaches the screen.
    post.CurpostProfile = volume.profile;
    // The three switches keep the component's own defaults when the JSON leaves them out, while
    // the numbers are read with a permitted range.
    post.OpenBeAttackPost = j.Bool("OpenBeAttackPost", post.OpenBeAttackPost);
    post.OpenCameraShock = j.Bool("OpenCameraShock", post.OpenCameraShock);
    post.OpenVignette = j.Bool("OpenVignette", post.OpenVignette);
    post.DamageVignetteIntensity = j.Float("DamageVignetteIntensity", 0, 1);
    post.DamageVignetteSmooth = j.Float("DamageVignetteSmooth", 0.01f, 1);
    post.DamageVignetteColor = j.ColorOr("DamageVignetteColor", post.DamageVignetteColor);
    post.DamageEffectTime = j.Float("DamageEffectTime", 0.01f, 10);
    post.ChromaticAEffectTime = j.Float("ChromaticAEffectTime", 0.01f, 10);
    post.TargetChromaticAIntensity = j.Float("TargetChromaticAIntensity", 0, 1);
    const JsonNode impulse = j["impulse"];
    auto& shake = managerObject.AddComponent<engine::CameraImpulseSource>();
    shake.defaultVelocity = impulse.Vec3("velocity");
    shake.duration = impulse.Float("duration", 0.01f, 5);
    shake.frequency = impulse.Float("frequency", 0.1f, 100);
    post.impulseSource = &shake;

    // The volume, the manager and the shake source exist even without a character; only the hit
    // event that sets them off is left out.
    if (!vitals) return;
    engine::Ref<Manager::PostManager> ref(post);
    vitals->BeAttackEvent.AddListener([ref] {
        if (Manager::PostManager* m = ref.Get()) m->BeAttackPost();
    });
}

// The three health bands, in order from good to bad; each band's range must sit below the one before.
void BuildHeartRate(GameObject& shell, const JsonNode& layout, const JsonNode& j,
                    Controller::QCharacterController* vitals) {
    // The widget paths below are relative to this panel, while errors are reported through the
    // layout as a whole.
    GameObject& panel = engine::FindUiPath(shell, "HeartRate", layout);
    auto& heart = panel.AddComponent<Ui::HeartRate>();
    heart.HelathText = &Need<engine::Text>(panel, "HelathText", layout, "a text");
    heart.Plane1 = &Need<engine::Image>(panel, "Plane1", layout, "an image");
    heart.Plane2 = &Need<engine::Image>(panel, "Plane2", layout, "an image");
    heart.DamageBackground = &Need<engine::Image>(panel, "DamageBackground", layout, "an image");
    // The line is drawn by its image's heartbeat material, which the display drives.
    engine::Image& line = Need<engine::Image>(panel, "Line", layout, "an image");
    // The null test comes first so that an image without a material gets this message too, instead
    // of being asked for its shader.
    if (!line.material() || line.material()->shader() != "UI/Heartbeat")
        layout.Fail("\"HeartRate/Line\" needs an image with a \"UI/Heartbeat\" material");
    heart.material = line.material();

    const JsonNode bands = j["bands"];
    // The count is settled before the loop, which reads exactly three elements by index.
    if (bands.Size() != 3) bands.Fail("expected three bands: no damage, light damage, heavy damage");
    // Each row points at the fields of one band, so a single loop can check and fill all three.
    // The rows run from good to bad, and the JSON must list its bands in the same order.
    struct Band {
        engine::Color* color;
        engine::Color* color1;
        engine::Vector2* range;
        float* speed;
        float* heartRange;
        const char* name;
    } table[3] = {
        {&heart.NoDamageColor, &heart.NoDamageColor1, &heart.NoDamageRange, &heart.NoDamageHeartSpeed,
         &heart.NoDamageHeartRange, "NoDamage"},
        {&heart.lightDamageColor, &heart.lightDamageColor1, &heart.lightDamageRange,
         &heart.lightDamageHeartSpeed, &heart.lightDamageHeartRange, "lightDamage"},
        {&heart.HeavyDamageColor, &heart.HeavyDamageColor1, &heart.HeavyDamageRange,
         &heart.HeavyDamageHeartSpeed, &heart.HeavyDamageHeartRange, "HeavyDamage"},
    };
    for (int i = 0; i < 3; ++i) {
        const JsonNode b = bands.At(static_cast<size_t>(i));
        // The name is only compared with the row and does not select it, so swapped bands are
        // reported instead of being sorted silently.
        if (b.String("name") != table[i].name)
            b["name"].Fail(std::string("expected the band \"") + table[i].name + "\" here");
        const engine::Vector2 range = b["range"].AsVector2();
        // Written as a negated condition so that a NaN, for which every comparison is false, is
        // rejected as well.
        if (!(range.x >= 0 && range.x <= range.y && range.y <= 1))
            b["range"].Fail("expected [low, high] with 0 <= low <= high <= 1");
        // The previous band's range was stored in the pass before, which is why the bands are
        // handled in order. After a first band of [0.7, 1], a second of [0.3, 0.7] passes because
        // its top meets the low end above it, while [0.3, 0.8] fails. A gap between two bands is
        // accepted, and the small allowance absorbs float rounding.
        if (i > 0 && range.y > table[i - 1].range->x + 1e-6f)
            b["range"].Fail(
                "the bands must go from good to bad: this band's top must not be above the low end of \"" +
                std::string(table[i - 1].name) + "\"");
        *table[i].range = range;
        *table[i].color = b["color"].AsColor();
        *table[i].color1 = b["color1"].AsColor();
        *table[i].speed = b.Float("heartSpeed", 0, 20);
        *table[i].heartRange = b.Float("heartRange", 0, 1);
    }

    if (!vitals) return;
    engine::Ref<Ui::HeartRate> ref(heart);
    // One listener serves both events, so the panel is refreshed on the character's InitEvent and
    // does not have to wait for the first health change.
    auto update = [ref](Controller::QCharacterController& v) {
        if (Ui::HeartRate* h = ref.Get()) h->UpdateHeartRateUi(v);
    };
    vitals->InitEvent.AddListener(update);
    vitals->UpdateHealthEvent.AddListener(update);
}

// Adds the damage display to the overlay and pairs images found in it with registered sprites. The
// sprites are fetched by name here, so the registry has to be loaded before this runs.
void BuildDamageIndicator(GameObject& overlay, const JsonNode& j) {
    auto& indicator = overlay.AddComponent<DamageIndicator>();
    indicator.shader = j.String("shader");
    // A search that may only match at position 0 is a prefix test: "UI/DamageFrame" passes, while
    // a name with "UI/" further in does not.
    if (indicator.shader.rfind("UI/", 0) != 0) j["shader"].Fail("expected a UI shader (\"UI/DamageFrame\")");
    for (const JsonNode& p : j["parts"].Elements())
        indicator.parts.push_back(
            {&Need<engine::Image>(overlay, p.String("Target"), p["Target"], "an image"),
             &engine::SpriteRegistry::Get(p.String("DamagedSprite"), p["DamagedSprite"])});
}

// Builds the overlay as a UI root of its own, apart from the shell's, and returns its damage
// component so that the test buttons in the settings can work on the same one.
ScreenDamage& BuildScreenDamage(engine::Scene& scene, const JsonNode& j, const JsonNode& overlayLayout,
                                const JsonNode& indicator, Controller::QCharacterController* vitals) {
    GameObject& overlay = engine::BuildUi(scene, overlayLayout, nullptr);
    BuildDamageIndicator(overlay, indicator);
    auto& damage = overlay.AddComponent<ScreenDamage>();
    engine::Image& frame = Need<engine::Image>(overlay, "BloodyFrame", overlayLayout, "an image");
    frame.gameObject().AddComponent<BloodyFrameBeat>();
    damage.bloodyFrame = &frame;
    damage.blurImage = &Need<engine::Image>(overlay, "Blur", overlayLayout, "an image");
    damage.maxHealth = j.Float("maxHealth", 1, 100000);
    // The maximum just read is the upper limit here: with a maxHealth of 100, a criticalHealth of
    // 120 is out of range. The two reads must keep this order.
    damage.criticalHealth = j.Float("criticalHealth", 0, damage.maxHealth);
    damage.useBlurEffect = j.Bool("useBlurEffect", damage.useBlurEffect);
    damage.blurDuration = j.Float("blurDuration", 0, 10);
    damage.blurFadeSpeed = j.Float("blurFadeSpeed", 0.01f, 100);
    auto& pulse = overlay.AddComponent<engine::AudioSource>();
    pulse.loop = true;
    // The clip is resolved while building, so a misspelt name stops the load and does not surface
    // as a silent heartbeat later.
    if (!pulse.SetClip(j.String("pulseClip")))
        j["pulseClip"].Fail("no sound clip is named \"" + j.String("pulseClip") + "\"");
    // The pulse is a looping source in the scene like the others, so the search further down has
    // to leave it out, or the heartbeat would be on the list of sounds to fade beneath itself.
    damage.pulseSound = &pulse;
    damage.fadeAudios = j.Bool("fadeAudios", damage.fadeAudios);
    damage.audiosFadeVolume = j.Float("audiosFadeVolume", 0, 1);
    // The music plays as voices of the audio manager: it dips through its bus.
    if (j.Bool("fadeMusic", true)) damage.busesToFade.push_back(engine::AudioBus::Music);
    damage.healingSpeed = j.Float("healingSpeed", 0, 10000);
    damage.autoHeal = j.Bool("autoHeal", damage.autoHeal);
    damage.autoHealTime = j.Float("autoHealTime", 0, 600);
    // The looping sounds of the level dip while the heartbeat plays.
    for (engine::AudioSource* source : scene.FindObjectsOfType<engine::AudioSource>(true))
        if (source != &pulse && source->loop) damage.audiosToFade.emplace_back(source);

    // From here on the overlay follows the character, whose health is rescaled because the two may
    // count on different scales.
    if (vitals) {
        engine::Ref<ScreenDamage> ref(damage);
        vitals->UpdateHealthEvent.AddListener([ref](Controller::QCharacterController& v) {
            ScreenDamage* d = ref.Get();
            // The overlay gets the same share of its own maximum: 30 of 120 health is a quarter,
            // so with a maxHealth of 100 it is set to 25. The test of MaxHealth keeps the division
            // away from zero.
            if (d && v.MaxHealth > 0) d->SetCurrentHealth(v.CurHealth / v.MaxHealth * d->maxHealth);
        });
    }
    return damage;
}

// Storeys of buildings are cut above the player; occluders on the camera layers are lowered between
// the camera and the player. Occluders get see-through materials of their own ("_Height" 0: whole).
void BuildSeeThrough(engine::Scene& scene, const JsonNode& j) {
    const float offset = j.Float("OffestY", -3, 3);
    // The same mask selects the occluders prepared below and is handed to the camera at the end,
    // so the camera looks for the layers whose materials were made ready.
    const engine::LayerMask mask = MaskOf(j["cameraLayers"]);
    if (GameObject* player = scene.FindWithTag("Player"))
        player->AddComponent<SeeThrough::PlayerSeeThrough>().OffestY = offset;
    for (engine::Collider* c : scene.FindObjectsOfType<engine::Collider>(true)) {
        // The layer is tested on the collider's own object, but the renderers are then taken from
        // all its children, whatever layer those are on.
        if (c->isTrigger() || !mask.Contains(c->gameObject().layer())) continue;
        for (engine::MeshRenderer* r : c->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
            for (std::shared_ptr<engine::Material>& m : r->materials) {
                // A material that already has the property is left alone. This also covers a
                // renderer reached through two nested colliders: its slot holds the clone by then
                // and is not cloned again.
                if (!m || m->HasProperty("_Height")) continue;
                // The loop variable is a reference to the renderer's slot, so the clone replaces
                // the material there. Other renderers that share the original keep it unchanged.
                m = m->Clone();
                m->SetFloat("_Height", 0);
            }
    }
    // Buildings: a root object with a trigger volume over see-through parts gets its storeys cut.
    for (engine::BoxCollider* volume : scene.FindObjectsOfType<engine::BoxCollider>(true)) {
        GameObject& building = volume->gameObject();
        // Only root objects count as buildings. The test for an existing component matters because
        // one object can carry several trigger boxes and would otherwise be given a parent
        // component for each.
        if (!volume->isTrigger() || building.transform().parent() ||
            building.GetComponent<SeeThrough::SeeThroughParent>())
            continue;
        // One part with the property is enough. This search has to come after the loop above,
        // which is what gives ordinary occluder materials their "_Height".
        bool cut = false;
        for (engine::MeshRenderer* r : building.GetComponentsInChildren<engine::MeshRenderer>(true))
            for (const std::shared_ptr<engine::Material>& m : r->materials) cut = cut || (m && m->HasProperty("_Height"));
        if (cut) building.AddComponent<SeeThrough::SeeThroughParent>();
    }
    GameObject* camera = scene.FindWithTag("MainCamera");
    // Unlike the player, who may be absent, the camera is required, since the component that does
    // the lowering sits on it.
    if (!camera) j.Fail("the camera see-through needs the level's main camera, and there is none");
    auto& see = camera->AddComponent<CameraSeeThrough>();
    see.layerMask = mask;
}

// The manager hangs under the player when there is one and is a root object otherwise. The two
// weapon displays must already be in the scene to be found here; its links to the menu and
// inventory screens are filled in later by BuildMainMenu.
void BuildUiManager(engine::Scene& scene, const JsonNode& j) {
    GameObject* player = scene.FindWithTag("Player");
    GameObject& go = scene.CreateObject("UiManager", player ? &player->transform() : nullptr);
    auto& ui = go.AddComponent<Ui::UiManager>();
    ui.ClickSound = j.String("ClickSound");
    ui.WaringSound = j.String("WaringSound");
    ui.tDAutoShooterUi = scene.FindObjectOfType<Ui::TDAutoShooterUi>(true);
    ui.tDChangeWeaponUI = scene.FindObjectOfType<Ui::TDChangeWeaponUI>(true);
}

void BuildDeathPlane(GameObject& shell, const JsonNode& layout, const JsonNode& j,
                     Controller::QCharacterController* vitals) {
    GameObject& screen = engine::FindUiPath(shell, "DeathPlane", layout);
    // The image is not stored, only required, so that a layout without one is refused here.
    if (!screen.GetComponent<engine::Image>()) layout.Fail("\"DeathPlane\" needs an image");
    auto& death = screen.AddComponent<Ui::DeathPlane>();
    death.ShowTime = j.Float("ShowTime", 0, 60);
    death.DelayTime = j.Float("DelayTime", 0, 60);
    death.DeathText = &Need<engine::Text>(screen, "DeathText", layout, "a text");
    death.Deathdetails = &Need<engine::Text>(screen, "Deathdetails", layout, "a text");
    death.DeathDay = &Need<engine::Text>(screen, "DeathDay", layout, "a text");
    auto& button = Need<engine::Button>(screen, "ReGameButton", layout, "a button");
    death.ReGameButton = &button;
    death.ReGameButtonText = &Need<engine::Text>(screen, "ReGameButton/Text", layout, "a text");
    // The game is over on this screen: the back button (escape) leaves it, as it leaves the app.
    screen.AddComponent<ScreenDamageSpace::QuitApp>();
    // Read now and captured by value, so a bad scene number is reported while the level loads and
    // not when the player presses the button.
    const int scene = j.Int("reloadScene", 0, 1000);
    // One press reloads the level; the button takes no more presses while the curtain falls.
    engine::Ref<engine::Button> buttonRef(button);
    engine::Ref<Ui::DeathPlane> deathRef(death);
    button.onClick.AddListener(WithClick([buttonRef, deathRef, scene] {
        engine::Button* b = buttonRef.Get();
        // A second press that still gets through finds the button switched off and returns before
        // it can start another load.
        if (!b || !b->interactable()) return;
        b->SetInteractable(false);
        if (Ui::DeathPlane* d = deathRef.Get()) d->ReStartGame();
        if (Manager::QSceneManager* loader = Manager::QSceneManager::instance) loader->LoadScene(scene);
    }));
    // Without a character the screen and its button are complete, but nothing here will bring the
    // screen up.
    if (!vitals) return;
    vitals->DeathEvent.AddListener([deathRef] {
        if (Ui::DeathPlane* d = deathRef.Get()) d->ShowDeathPlane();
    });
    // A revival (the airdrop's) takes the death screen away.
    vitals->UpdateHealthEvent.AddListener([deathRef](Controller::QCharacterController& v) {
        Ui::DeathPlane* d = deathRef.Get();
        // Every health change arrives here, so the screen is hidden only when the character is
        // alive and the screen is actually up.
        if (d && !v.isDead && d->gameObject().activeSelf()) d->HideDeathPlane();
    });
}

// The component sits on the shell and not on the dialog it controls, so closing the dialog does
// not deactivate the component with it.
void BuildTutorial(engine::Scene& scene, GameObject& shell, const JsonNode& layout, const JsonNode& j,
                   bool open) {
    GameObject& dialog = engine::FindUiPath(shell, "TutorialChat", layout);
    auto& tutorial = shell.AddComponent<TutorialChat>();
    tutorial.tutorialChat = &dialog;
    tutorial.ContentTitle = &Need<engine::Text>(dialog, "Dialog/ContentTitle", layout, "a text");
    tutorial.Content = &Need<engine::Text>(dialog, "Dialog/Content", layout, "a text");
    const JsonNode pages = j["pages"];
    // The dialog is filled from these pages at the end of the build, so an empty list is refused
    // first.
    if (pages.Size() == 0) pages.Fail("the tutorial needs at least one page");
    for (const JsonNode& p : pages.Elements())
        tutorial.tutorialChatClips.push_back(
            {p.String("Title"), p.String("ContentTitle"), p.String("Content")});
    // The build button is optional: a level without one leaves the animator field at its default.
    if (GameObject* buildButton = scene.Find("BuildingUi/BuildButton"))
        tutorial.BuildButtonAnimator = buildButton->GetComponent<engine::Animator>();

    engine::Ref<TutorialChat> ref(tutorial);
    // Turns a member function of the tutorial into a button action, so that Next and Back share
    // the handle test and the click sound.
    auto call = [ref](void (TutorialChat::*op)()) {
        return WithClick([ref, op] {
            if (TutorialChat* t = ref.Get()) (t->*op)();
        });
    };
    OnClick(dialog, "Dialog/Next", layout, call(&TutorialChat::NextTutorialChatClip));
    OnClick(dialog, "Dialog/Back", layout, call(&TutorialChat::BackPreviousTutorialChatClip));
    engine::Ref<GameObject> dialogRef(dialog);
    // Closing only deactivates the dialog; the tutorial component and its pages stay for the next
    // opening.
    OnClick(dialog, "Dialog/Close", layout, WithClick([dialogRef] {
                if (GameObject* d = dialogRef.Get()) d->SetActive(false);
            }));
    // Comes after the pages have been added, so the dialog has its content before anything can
    // open it.
    tutorial.SwitchTutorialChatClip();
    // The first game of a run starts with the tutorial open.
    if (open && !tutorialShown) {
        // The flag is set only when the tutorial really opens. A level built with the option off
        // does not use up the one automatic showing.
        tutorialShown = true;
        tutorial.OpenTutorial();
    }
}

void BuildInputUi(engine::Scene& scene) {
    GameObject* sticks = scene.Find("HUD/InputUi");
    // A scene without the on-screen sticks is valid and simply gets no input component.
    if (!sticks) return;
    auto& input = sticks->AddComponent<Ui::InputUi>();
    // These controls belong to the HUD and not to the shell's layout, so they are looked up by
    // their path in the scene.
    input.MoveInput = scene.Find("HUD/InputUi/MoveInput");
    input.AimInput = scene.Find("HUD/InputUi/AimInput");
    input.ReloadInput = scene.Find("PlayerHud/ReloadButton");
}

void BuildSettings(GameObject& shell, const JsonNode& layout, const std::function<void()>& keepScreen) {
    GameObject& panel = engine::FindUiPath(shell, "SetUpPanel", layout);
    auto& setUp = panel.AddComponent<Ui::SetUpUi>();
    setUp.Resolution = &Need<engine::Text>(panel, "Window/Resolution", layout, "a text");
    // An empty std::function throws when it is called, so the listener is added only when the
    // caller supplied one.
    if (keepScreen) setUp.ScreenChanged.AddListener(keepScreen);
    engine::Ref<Ui::SetUpUi> ref(setUp);
    // Wraps an operation on the settings panel the same way for every button: click sound first,
    // then the operation if the panel still exists.
    auto call = [ref](std::function<void(Ui::SetUpUi&)> op) {
        return WithClick([ref, op = std::move(op)] {
            if (Ui::SetUpUi* s = ref.Get()) op(*s);
        });
    };
    // This button lies outside the panel and is searched from the shell; the remaining ones are
    // searched from the panel. It shares SwitchSetUp with Resume, so the one call both opens and
    // closes.
    OnClick(shell, "SettingsButton", layout, call([](Ui::SetUpUi& s) { s.SwitchSetUp(); }));
    OnClick(panel, "Window/Resume", layout, call([](Ui::SetUpUi& s) { s.SwitchSetUp(); }));
    // Buttons Res0 to Res4 each pass on their own number. It is captured by value because the loop
    // variable is long gone when a press comes.
    for (int i = 0; i < 5; ++i)
        OnClick(panel, "Window/Res" + std::to_string(i), layout,
                call([i](Ui::SetUpUi& s) { s.SetResolution(i); }));
    OnClick(panel, "Window/ResetResolution", layout, call([](Ui::SetUpUi& s) { s.ResetResolution(); }));
    OnClick(panel, "Window/FrameLimitOff", layout, call([](Ui::SetUpUi& s) { s.SwitchFrameLimit(true); }));
    OnClick(panel, "Window/FrameLimitOn", layout, call([](Ui::SetUpUi& s) { s.SwitchFrameLimit(false); }));
    // Escape (the back button) opens and closes the panel, except over the death screen.
    auto& key = shell.AddComponent<Ui::PauseKey>();
    key.SetUp = &setUp;
    // The key gets the death screen as well as the panel, because it has to know when that screen
    // is in the way.
    key.DeathScreen = &engine::FindUiPath(shell, "DeathPlane", layout);
}

// The main menu over the game: the backpack and equipment screens of the inventory with the character
// preview, a camera under the player drawing only the player's layer into the preview image.
void BuildMainMenu(engine::Scene& scene, const JsonNode& j, Ui::UiManager& ui, GameObject& shell,
                   const JsonNode& shellLayout) {
    const JsonNode layout = j["layout"];
    GameObject& root = engine::BuildUi(scene, layout, nullptr);
    auto& menu = root.AddComponent<Ui::MainMenuUi>();
    // The menu has two levels: the root carries the menu component and the character screen, and
    // this plane below it marks whether the menu is open. Both active flags are read separately
    // further down.
    GameObject& plane = engine::FindUiPath(root, "MainPlane", layout);
    menu.MainPlane = &plane;
    menu.EquipmentPlane = scene.FindObjectOfType<Ui::EquipmentPlaneUi>(true);
    menu.BackpackPlane = scene.FindObjectOfType<Ui::BackpackPlaneUi>(true);
    ui.mainMenuUi = &menu;
    // The inventory's screens, built before the shell, reach the player through the UI manager too.
    ui.interactivrUI = scene.FindObjectOfType<Ui::InteractivrUI>(true);
    ui.statsUI = scene.FindObjectOfType<Ui::StatsUI>(true);
    ui.inventoryUi = scene.FindObjectOfType<Ui::InventoryUi>(true);
    engine::Image& view = Need<engine::Image>(plane, "Preview", layout, "an image");

    // The whole preview description is read before asking whether there is a player, so a mistake
    // in it is reported in a scene without one too.
    const JsonNode p = j["preview"];
    const int width = p.Int("width", 16, engine::RenderTexture::kMaxSide);
    const int height = p.Int("height", 16, engine::RenderTexture::kMaxSide);
    const engine::Vector3 cameraAt = p.Vec3("cameraAt"), lookAt = p.Vec3("lookAt");
    const float fieldOfView = p.Float("fieldOfView", 5, 120);
    const engine::Color background = p.ColorOr("background", engine::Color(0, 0, 0, 0));
    const JsonNode l = p["light"];
    const engine::Vector3 lightAt = l.Vec3("at");
    const float range = l.Float("range", 0.1f, 100), intensity = l.Float("intensity", 0, 10);
    const engine::Color lightColor = l.ColorOr("color", engine::Color::White());
    GameObject* player = scene.FindWithTag("Player");
    if (player) {
        auto texture = engine::RenderTexture::Create(width, height);
        GameObject& cameraObject = scene.CreateObject("CharacterCamera", &player->transform());
        cameraObject.transform().SetLocalPosition(cameraAt);
        // Both points are given in the player's own space. The position is set as a local one,
        // while the target is converted to world space first. As a child of the player, the camera
        // keeps its view when the player moves or turns.
        cameraObject.transform().LookAt(player->transform().TransformPoint(lookAt));
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        camera.targetTexture = texture;
        // The mask has a single bit for the player's layer: layer 3 gives 1 shifted by 3, which is
        // 8, so nothing on another layer is drawn into the preview.
        camera.cullingMask = 1u << player->layer();
        camera.backgroundColor = background;
        camera.fieldOfView = fieldOfView;
        // The camera's target and the image's source are one texture, so what the camera draws
        // appears in the menu without a copy.
        view.SetTexture(texture);
        GameObject& lightObject = scene.CreateObject("CharacterLight", &player->transform());
        lightObject.transform().SetLocalPosition(lightAt);
        auto& light = lightObject.AddComponent<engine::Light>();
        light.type = engine::LightType::Point;
        light.range = range;
        light.intensity = intensity;
        light.color = lightColor;
        menu.CharacterCamera = &camera;
        menu.CharacterLight = &light;
    }

    engine::Ref<Ui::MainMenuUi> ref(menu);
    engine::Ref<GameObject> planeRef(plane);
    // Stays null when the scene has no backpack screen. The handle made from it is then empty, and
    // the callbacks skip the backpack's part.
    Ui::InventoryUi* backpack = menu.BackpackPlane ? menu.BackpackPlane->inventoryUi.Get() : nullptr;
    engine::Ref<Ui::InventoryUi> backpackRef(backpack);

    // The switch hides the character screen (the preview over the dimmed game) while the backpack and
    // equipment panels stay open, to keep an eye on the game behind them, and shows it again. It is there
    // only while the menu is open; a menu closed while hidden comes back whole the next time.
    const JsonNode labels = j["switchLabels"];
    if (labels.Size() != 2) labels.Fail("expected two labels: [while shown, while hidden]");
    const std::string hideText = labels.At(0).AsString(24), showText = labels.At(1).AsString(24);
    // The switch is part of the shell and not of the menu, since it must stay visible and usable
    // while the menu's root is hidden.
    engine::Button& switchButton = Need<engine::Button>(shell, "MenuSwitch", shellLayout, "a button");
    engine::Ref<engine::Button> switchRef(switchButton);
    engine::Ref<engine::Text> labelRef(Need<engine::Text>(shell, "MenuSwitch/Label", shellLayout, "a text"));
    // Brings the switch in line with the menu after any change. The plane's flag says whether the
    // menu is open, the root's flag whether the character screen is shown. Open and shown gives
    // the hide label, open and hidden the show label, and closed takes the button away.
    auto sync = [ref, planeRef, switchRef, labelRef, hideText, showText] {
        Ui::MainMenuUi* m = ref.Get();
        GameObject* shown = planeRef.Get();
        engine::Button* b = switchRef.Get();
        if (!m || !shown || !b) return;
        const bool open = shown->activeSelf();
        b->gameObject().SetActive(open);
        // Closed while hidden leaves both flags off. Switching once more turns the root back on,
        // so the next opening starts with the character screen visible.
        if (!open && !m->gameObject().activeSelf()) m->SwitchUi();
        if (engine::Text* label = labelRef.Get()) label->SetText(m->gameObject().activeSelf() ? hideText : showText);
    };
    // Matches a menu that starts closed; the first sync comes only with the first press or close.
    switchButton.gameObject().SetActive(false);
    switchButton.onClick.AddListener(WithClick([ref, sync] {
        if (Ui::MainMenuUi* m = ref.Get()) m->SwitchUi();
        sync();
    }));

    OnClick(plane, "CloseButton", layout, WithClick([ref, backpackRef, sync] {
                // The backpack and the plane are closed before sync runs, because sync decides by
                // the active flags that these calls change.
                if (Ui::InventoryUi* b = backpackRef.Get()) b->CloseInventoryUi();
                if (Ui::MainMenuUi* m = ref.Get()) m->CloseMainPlane();
                sync();
            }));
    // Closing the backpack (its own close button) closes the menu with it.
    if (backpack)
        backpack->CloseEvent.AddListener([ref, sync] {
            if (Ui::MainMenuUi* m = ref.Get()) m->CloseMainPlane();
            sync();
        });
    // The HUD's backpack button opens the menu (and closes it again; a hidden character screen it shows).
    if (GameObject* hudButton = scene.Find(j.String("openButton")))
        if (auto* button = hudButton->GetComponent<engine::Button>()) {
            // What the button did before is dropped, so one press leads to this action alone and
            // not to an older one as well.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener(WithClick([ref, planeRef, backpackRef, sync] {
                Ui::MainMenuUi* m = ref.Get();
                GameObject* shown = planeRef.Get();
                if (!m) return;
                // The hidden state has to be tested first. The plane is still active then, so the
                // next branch would close the menu when the player wants the character screen
                // back.
                if (!m->gameObject().activeSelf()) {
                    m->SwitchUi();
                } else if (shown && shown->activeSelf()) {
                    if (Ui::InventoryUi* b = backpackRef.Get()) b->CloseInventoryUi();
                    m->CloseMainPlane();
                } else {
                    // Reached when the root is active and the plane is not, which is the closed
                    // state.
                    m->OpenBackpackPlane();
                }
                sync();
            }));
        }
}

// Sets up the test row in the settings window. Both helpers are pointed at the overlay's damage
// component and not at the character's vitals, so the screen effect can be tried without hurting
// the player.
void BuildDamageTest(GameObject& shell, const JsonNode& layout, ScreenDamage& damage) {
    GameObject& row = engine::FindUiPath(shell, "SetUpPanel/Window/DamageTest", layout);
    auto& trigger = row.AddComponent<ScreenDamageSpace::TriggerHealth>();
    trigger.script = &damage;
    auto& print = row.AddComponent<ScreenDamageSpace::PrintHealth>();
    print.script = &damage;
    print.healthUIText = &Need<engine::Text>(row, "HealthText", layout, "a text");
    // The two buttons below share this handle, and a press after the row is gone has no effect
    // beyond the click.
    engine::Ref<ScreenDamageSpace::TriggerHealth> ref(trigger);
    OnClick(row, "Decrease", layout, WithClick([ref] {
                if (auto* t = ref.Get()) t->DecreaseHealth();
            }));
    OnClick(row, "Increase", layout, WithClick([ref] {
                if (auto* t = ref.Get()) t->IncreaseHealth();
            }));
}

// Hints for a new player where they are needed: a trigger on the ground with a sign floating over it that
// turns to the camera, shown while someone stands in the trigger.
void BuildTips(engine::Scene& scene, const JsonNode& j) {
    const JsonNode layout = j["layout"];
    const float height = j.Float("height", 0, 20);
    // The terrain is optional, and a level without one keeps its tips at height 0.
    const engine::Terrain* ground = scene.FindObjectOfType<engine::Terrain>(true);
    // On the layer of the interaction triggers, which shots and taps pass through.
    const int layer = engine::Layers::NameToLayer(j.String("layer"));
    // Checked once ahead of the loop, as every spot uses the same layer.
    if (layer < 0) j["layer"].Fail("no layer is named \"" + j.String("layer") + "\"");
    for (const JsonNode& spot : j["spots"].Elements()) {
        const engine::Vector2 at = spot["at"].AsVector2();
        // The two numbers are ground coordinates, so the second goes to z: [12, -5] becomes x 12
        // and z -5, with the height sampled from the terrain at that point.
        engine::Vector3 position{at.x, 0, at.y};
        if (ground) position.y = ground->SampleHeight(position);
        GameObject& trigger = scene.CreateObject(spot.Text("name", 40));
        trigger.SetLayer(layer);
        trigger.transform().SetPosition(position);
        auto& volume = trigger.AddComponent<engine::SphereCollider>();
        volume.SetRadius(spot.Float("radius", 0.5f, 20));
        volume.SetIsTrigger(true);
        GameObject& sign = engine::BuildUi(scene, layout, &trigger.transform());
        // The sign is a child of the trigger, so this offset is measured from the ground point:
        // with a height of 2 over ground at 5, it floats at 7.
        sign.transform().SetLocalPosition({0, height, 0});
        sign.AddComponent<Ui::UiLookAtCamera>();
        auto* image = sign.GetComponent<engine::Image>();
        if (!image) layout.Fail("the tip sign needs an image at its root");
        const std::string text = spot.Text("text", 60);
        if (text.empty()) spot["text"].Fail("a tip needs its text");
        Need<engine::Text>(sign, "Text", layout, "a text").SetText(text);
        // Added last, when the sign has passed its checks and its image is known.
        trigger.AddComponent<Ui::TrigerTip>().UiTip = image;
    }
}

} // namespace

// Lets code outside this unit read the flag that decides whether the tutorial may still open by
// itself.
bool TutorialShown() {
    return tutorialShown;
}
// After this call the next shell built with the tutorial option opens it again, as in a fresh run.
void ResetTutorialShown() {
    tutorialShown = false;
}

void BuildShell(engine::Scene& scene, const JsonNode& shell, const ShellOptions& options) {
    engine::Scene::BuildScope scope(scene);
    // A new game is never born paused, whatever the last one was doing when it ended.
    engine::Time::SetTimeScale(1);
    // Comes before anything is laid out, because the steps below fetch sprites by name.
    engine::SpriteRegistry::Load(shell);
    // Looked up once for all steps, so the player must already be built; one added later would not
    // be connected to any display.
    Controller::QCharacterController* vitals = PlayerVitals(scene);

    // Has to stay ahead of the main menu step, which dereferences the manager's instance without a
    // test.
    BuildUiManager(scene, shell["ui"]);
    BuildPost(scene, shell["post"], vitals);
    // The reference is kept for the damage test row, which can only be wired once the settings
    // window has been laid out.
    ScreenDamage& damage =
        BuildScreenDamage(scene, shell["screenDamage"], shell["overlay"], shell["damageIndicator"], vitals);
    BuildSeeThrough(scene, shell["seeThrough"]);

    const JsonNode layout = shell["layout"];
    // The steps below that take this root find their panels in it by path, so it is laid out
    // before the first of them.
    GameObject& root = engine::BuildUi(scene, layout, nullptr);
    BuildHeartRate(root, layout, shell["heartRate"], vitals);
    BuildDeathPlane(root, layout, shell["deathPlane"], vitals);
    BuildSettings(root, layout, options.keepScreen);
    // Follows the shell's layout because the menu's switch button is taken from there, although
    // the menu itself is a separate UI root.
    BuildMainMenu(scene, shell["mainMenu"], *Ui::UiManager::_Instacne, root, layout);
    BuildDamageTest(root, layout, damage);
    BuildInputUi(scene);
    BuildTutorial(scene, root, layout, shell["tutorial"], options.tutorial);
    BuildTips(scene, shell["tips"]);
}

void BuildShellFile(engine::Scene& scene, const std::string& relativePath, const ShellOptions& options) {
    // Only loads the description and passes it on, so a shell from a file and one from memory go
    // through the same steps and checks.
    BuildShell(scene, engine::Content::Load(relativePath), options);
}

} // namespace Quarn::Level
