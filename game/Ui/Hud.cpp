/*
 * Builds the whole game HUD from one JSON description and wires the game components onto the
 * resulting tree. BuildHud makes the tree from "layout", then hands it to one builder per section;
 * each finds its objects by path in the tree and reads its settings from its own JSON node. The
 * label builders also register templates, which object pools use to make floating labels on
 * demand. A wrong or incomplete description stops the load with an error tied to the JSON node at
 * fault. The order of the sections matters: the combat text needs the level's PoolManager to
 * exist, and the scene loader comes last because it compares its canvas with those already in the
 * scene.
 */
#include "game/Ui/Hud.h"

#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiBuilder.h"
#include "game/Manager/CombatTextManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Manager/QSceneManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/TopDownInput/AimMobile.h"
#include "game/TopDownInput/MoveMobile.h"
#include "game/TopDownInput/TopDownInput.h"
#include "game/Ui/AnimatorUi.h"
#include "game/Ui/CombatText.h"
#include "game/Ui/ResourceTolipUI.h"
#include "game/Ui/ResourceUi.h"
#include "game/Ui/ResourceUiManager.h"
#include "game/Ui/ToolTipsUI.h"
#include "game/Ui/UiContent.h"

namespace Quarn::Ui {
namespace {

// A template that builds a UI tree from a node kept by value, then lets `finish` add game components.
engine::Template& UiTemplate(engine::Scene& scene, const std::string& name, const engine::JsonNode& node,
                             std::function<void(engine::GameObject&, const engine::JsonNode&)> finish) {
    // The factory below runs whenever a pool wants another label, which can be after the caller's
    // node is gone, so it captures copies of the JSON, file name and path and rebuilds a node from
    // them on each call.
    nlohmann::json raw = node.raw();
    std::string file = node.file(), path = node.path();
    return const_cast<engine::Template&>(
        scene.Templates().Add(name, [raw, file, path, finish](engine::Scene& s) -> engine::GameObject& {
            engine::JsonNode n(raw, file, path);
            engine::GameObject& go = engine::BuildUi(s, n, nullptr);
            // This has to come before the check below: finish reads members of its own, such as
            // "parts" in the resource label, which would otherwise count as unread.
            finish(go, n);
            // The pools build one of each at load, so a member nothing reads stops the load.
            n.CheckAllRead();
            return go;
        }));
}

// Two nodes are in play here and in the builders that follow: layout is where a missing object is
// reported, while j holds the section's settings. A setting absent from j keeps the component's
// own default.
void BuildSticks(engine::GameObject& hud, const engine::JsonNode& layout, const engine::JsonNode& j) {
    hud.AddComponent<TopDownInput::TopDownInput>();

    engine::GameObject& moveObject = engine::FindUiPath(hud, "InputUi/MoveInput", layout);
    auto& move = moveObject.AddComponent<TopDownInput::MoveMobile>();
    move.Handle = &Need<engine::RectTransform>(moveObject, "Handle", layout, "a rectangle");
    // A given scale has to lie between 0 and 10.
    move.WalkHandleScale = j.FloatOr("WalkHandleScale", move.WalkHandleScale, 0, 10);

    engine::GameObject& aimObject = engine::FindUiPath(hud, "InputUi/AimInput", layout);
    // The image is not stored here; the check only makes sure the stick's object has one before
    // the component is added.
    if (!aimObject.GetComponent<engine::Image>()) layout.Fail("\"InputUi/AimInput\" needs an image");
    auto& aim = aimObject.AddComponent<TopDownInput::AimMobile>();
    aim.Handle = &Need<engine::RectTransform>(aimObject, "Handle", layout, "a rectangle");
    aim.rectTransform = aimObject.GetComponent<engine::RectTransform>();
    aim.CancelUi = &Need<engine::Text>(aimObject, "CancelUi", layout, "a text");
    aim.LongPressTime = j.FloatOr("LongPressTime", aim.LongPressTime, 0);
    // Zero is refused here, unlike for LongPressTime: the smallest value accepted is 0.0001.
    aim.SmoothScale = j.FloatOr("SmoothScale", aim.SmoothScale, 0.0001f);
    aim.ShootIcon = SpriteField(j, "ShootIcon");
    aim.AimIcon = SpriteField(j, "AimIcon");
    aim.AutoShootIcon = SpriteField(j, "AutoShootIcon");
    aim.SingleShootIcon = SpriteField(j, "SingleShootIcon");

    engine::Image& toggle = Need<engine::Image>(hud, "InputUi/AutoShootButton", layout, "an image");
    aim.AutoShootButton = &toggle;
    engine::Button* button = toggle.GetComponent<engine::Button>();
    // The layout may already give the toggle a button. That one is reused, so the object does not
    // end up with two.
    if (!button) button = &toggle.gameObject().AddComponent<engine::Button>();
    // The listener holds a reference it can test rather than a plain pointer, so a tap that
    // arrives after the aim stick is gone does nothing.
    engine::Ref<TopDownInput::AimMobile> aimRef(aim);
    button->onClick.AddListener([aimRef] {
        if (TopDownInput::AimMobile* a = aimRef.Get()) a->SwitchFireMode();
    });
}

// Puts the ResourceUi on the strip and fills its four icon and text pairs through one helper.
void BuildResourceStrip(engine::GameObject& hud, const engine::JsonNode& layout, const engine::JsonNode& j) {
    engine::GameObject& strip = engine::FindUiPath(hud, "ResourceStrip", layout);
    auto& ui = strip.AddComponent<ResourceUi>();
    ui.FlameUpdate = j.FloatOr("FlameUpdate", ui.FlameUpdate);
    ui.OpenFlameUpdate = j.Bool("OpenFlameUpdate", ui.OpenFlameUpdate);
    auto entry = [&](const char* name, engine::Ref<engine::Image>& image, engine::Ref<engine::Text>& text) {
        // For "Gold" this looks up "Gold/Icon" and "Gold/Text" below the strip. The two references
        // are passed in by reference, so the assignments land directly in the component's fields.
        image = &Need<engine::Image>(strip, std::string(name) + "/Icon", layout, "an image");
        text = &Need<engine::Text>(strip, std::string(name) + "/Text", layout, "a text");
    };
    entry("Gold", ui.GoldImage, ui.GoldText);
    entry("Wood", ui.WoodImage, ui.WoodText);
    entry("Power", ui.PowerImage, ui.PowerText);
    entry("Housing", ui.HousingImage, ui.HousingText);
}

// ToolTipsUI goes on the HUD's root while the animation goes on the panel it shows, so the root
// component keeps a reference to the panel and its text.
void BuildTip(engine::GameObject& hud, const engine::JsonNode& layout, const engine::JsonNode& j) {
    auto& tips = hud.AddComponent<ToolTipsUI>();
    engine::GameObject& panel = engine::FindUiPath(hud, "TipPanel", layout);
    tips.WarningUi = &panel;
    tips.WarningText = &Need<engine::Text>(panel, "WarningText", layout, "a text");
    auto& fade = panel.AddComponent<AnimatorUi>();
    fade.OpenFadeInFadeOut = j.Bool("OpenFadeInFadeOut", true);
    // One loop unless the section says otherwise; -1 is the lowest count accepted.
    fade.Loop = j.IntOr("Loop", 1, -1);
    // The easing is read only when present, which leaves the component's default in place
    // otherwise. ScaleEase below works the same way.
    if (j.Has("ease")) fade.ease = engine::ReadEasing(j["ease"]);
    fade.FadeTime = j.FloatOr("FadeTime", fade.FadeTime, 0);
    // A panel without an image is allowed; then the text fades alone.
    if (engine::Image* img = panel.GetComponent<engine::Image>()) fade.Images.emplace_back(img);
    fade.TextMeshs.emplace_back(tips.WarningText);
    fade.OpenScaleAnimation = j.Bool("OpenScaleAnimation", false);
    fade.ScaleVector3 = j.Vec3Or("ScaleVector3", fade.ScaleVector3);
    fade.ScaleLoop = j.IntOr("ScaleLoop", 1, -1);
    if (j.Has("ScaleEase")) fade.ScaleEase = engine::ReadEasing(j["ScaleEase"]);
    fade.ScaleTime = j.FloatOr("ScaleTime", fade.ScaleTime, 0);
    // The text joins the scaled list only when scaling is switched on, whereas it is always in the
    // fading list.
    if (fade.OpenScaleAnimation) fade.ScaleTextMeshs.emplace_back(tips.WarningText);
}

// Sets up the manager with its sprites and offset, registers the label template, then makes a pool
// that draws on that template and hands the pool to the manager.
void BuildResourceLabels(engine::Scene& scene, engine::GameObject& hud, const engine::JsonNode& layout,
                         const engine::JsonNode& j) {
    engine::GameObject& labels = engine::FindUiPath(hud, "ResourceLabels", layout);
    auto& manager = labels.AddComponent<ResourceUiManager>();
    manager.GoldSprite = SpriteField(j, "GoldSprite");
    manager.WoodSprite = SpriteField(j, "WoodSprite");
    manager.PowerSprite = SpriteField(j, "PowerSprite");
    manager.HouseSprite = SpriteField(j, "HouseSprite");
    manager.Offest = j.Vec3Or("Offest", {});
    const engine::Template& label =
        UiTemplate(scene, "ResourceLabel", j["label"], [](engine::GameObject& go, const engine::JsonNode& n) {
            // "parts" names the paths of the text and image inside the label. Each lookup passes
            // its own member as the place to blame, so an error points at the wrong path and not
            // at the label as a whole.
            auto& parts = go.AddComponent<ResourceTolipUI>();
            parts.text = &Need<engine::Text>(go, n["parts"].String("text"), n["parts"]["text"], "a text");
            parts.image =
                &Need<engine::Image>(go, n["parts"].String("image"), n["parts"]["image"], "an image");
        });
    // The pool's object is a child of the labels object, so it belongs to the HUD's tree, unlike
    // the combat-text pool.
    engine::GameObject& poolObject = engine::CreateUiObject(scene, "TDTextPool", &labels.transform());
    auto& pool = poolObject.AddComponent<engine::ObjectPool>();
    // There is no default here: the section has to give a capacity from 1 to 1000.
    int capacity = j.Int("capacity", 1, 1000);
    pool.Configure(label, capacity, 1);
    manager.TDText = &pool;
}

// Creates the combat-text manager and, unless the level already has a pool of the configured name,
// a pool of labels for it.
void BuildCombatText(engine::Scene& scene, const engine::JsonNode& j) {
    // Tested before anything is created, so a level without a PoolManager fails with a clear
    // message and no half-built manager.
    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    if (!pools) j.Fail("the combat-text pool needs the level's PoolManager, and there is none");
    // Labels float in the world under the manager's object, so it stands at the world's origin, off the HUD.
    auto& manager = scene.CreateObject("CombatTextManager").AddComponent<Manager::CombatTextManager>();
    manager.PoolName = j.String("PoolName");
    // The manager refers to its pool by name, so an empty name is refused even though the member
    // is present.
    if (manager.PoolName.empty()) j["PoolName"].Fail("expected a pool name");
    manager.textColor = j.ColorOr("textColor", manager.textColor);
    manager.TextSize = j.FloatOr("TextSize", manager.TextSize, 1, 1000);
    manager.Offest = j.Vec3Or("Offest", manager.Offest);
    // On this path the range, time, easing, label and capacity below are not read, because they
    // describe only a pool built here.
    if (pools->GetPoolgByName(manager.PoolName)) return; // the level brings its own

    engine::Vector2 range = j["YRandomTransform"].AsVector2();
    // Equal bounds are accepted and give a fixed value; 2 to 1 is refused.
    if (range.y < range.x) j["YRandomTransform"].Fail("expected a lower bound not above the upper one");
    float time = j.Float("Time", 0);
    engine::Easing ease =
        j.Has("YMoveEase") ? engine::ReadEasing(j["YMoveEase"]) : engine::Easing(engine::Ease::OutCirc);
    const engine::Template& label =
        UiTemplate(scene, "CombatTextLabel", j["label"],
                   [range, time, ease](engine::GameObject& go, const engine::JsonNode& n) {
                       // The text has to sit on the label's root. The resource label differs: its
                       // text is found by a path.
                       auto* text = go.GetComponent<engine::Text>();
                       if (!text) n.Fail("a combat-text label needs a text on its root");
                       auto& combat = go.AddComponent<CombatText>();
                       combat.Text = text;
                       // These values were read and checked once above and are captured by value,
                       // so every label the template makes gets the same ones.
                       combat.YRandomTransform = range;
                       combat.Time = time;
                       combat.YMoveEase = ease;
                   });
    // The object carries the pool's name and hangs under the PoolManager, away from the HUD
    // canvas.
    engine::GameObject& poolObject = scene.CreateObject(manager.PoolName, &pools->transform());
    auto& pool = poolObject.AddComponent<engine::ObjectPool>();
    pool.Configure(label, j.Int("capacity", 1, 1000), 1);
    // The pool must be in this list as well as under the manager's object, since being a child
    // does not by itself add it here.
    pools->objectPools.emplace_back(&pool);
}

// Missing stocks start at zero. Gold, wood and housing must lie between zero and the
// ResourceManager's maximum, while power is read without limits.
void BuildResources(engine::Scene& scene, const engine::JsonNode& j) {
    auto& stocks = scene.CreateObject("ResourceManager").AddComponent<Manager::ResourceManager>();
    stocks.PlayeGold = j.FloatOr("PlayeGold", 0, 0, Manager::ResourceManager::MaxGold);
    stocks.PlayeWood = j.FloatOr("PlayeWood", 0, 0, Manager::ResourceManager::MaxWood);
    stocks.PlayePower = j.FloatOr("PlayePower", 0);
    stocks.PlayeHouse = j.FloatOr("PlayeHouse", 0, 0, Manager::ResourceManager::MaxHouse);
}

// The scene loader with its fade curtain: a full-screen image on a canvas above every other screen
// canvas, transparent black at first and never taking a touch, so it hides nothing until it fades in.
void BuildSceneLoader(engine::Scene& scene, const engine::JsonNode& j) {
    // This tree is separate from the HUD's, with its own root canvas, so that it can sort above
    // the HUD.
    const engine::JsonNode layout = j["layout"];
    engine::GameObject& root = engine::BuildUi(scene, layout, nullptr);
    auto* canvas = root.GetComponent<engine::Canvas>();
    if (!canvas || canvas->renderMode() != engine::RenderMode::ScreenSpace)
        layout.Fail("the scene loader's root must be a screen-space canvas");
    // World-space canvases are skipped, as is the curtain's own canvas; the sorting rule concerns
    // screen canvases only.
    for (const engine::Canvas* other : scene.FindObjectsOfType<engine::Canvas>(true)) {
        if (other == canvas || other->renderMode() != engine::RenderMode::ScreenSpace) continue;
        // A tie is refused too: with the curtain at 100, another canvas at 99 passes and one at
        // 100 fails.
        if (other->sortingOrder() >= canvas->sortingOrder())
            layout.Fail("the curtain's canvas must sort above every other screen canvas, but \"" +
                        other->gameObject().name() + "\" has sortingOrder " +
                        std::to_string(other->sortingOrder()));
    }

    const engine::JsonNode where = j["Blackground"];
    auto& curtain = Need<engine::Image>(root, where.AsString(), where, "an image");
    if (curtain.raycastTarget())
        where.Fail(
            "the curtain must not take touches (\"raycastTarget\": false), or it would block the sticks");
    const engine::Color c = curtain.color();
    // Alpha alone is not enough: a fully transparent white looks the same at the start but is
    // refused, since its colour would show once the alpha rises.
    if (c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0)
        where.Fail("the curtain must start as transparent black (\"color\": \"#00000000\")");
    // Walks from the curtain up to, but not including, the object that holds the canvas. Every
    // rectangle on the way has to fill its parent, because a single inset or scaled one would
    // shrink the curtain along with it.
    for (const engine::RectTransform* r = curtain.rectTransform();
         r && r->gameObject().GetComponent<engine::Canvas>() != canvas; r = r->parentRect()) {
        bool covers = r->anchorMin() == engine::Vector2{0, 0} && r->anchorMax() == engine::Vector2{1, 1} &&
                      r->offsetMin() == engine::Vector2::Zero() &&
                      r->offsetMax() == engine::Vector2::Zero() &&
                      r->localScale() == engine::Vector3::One() && r->roll() == 0;
        if (!covers)
            where.Fail("the curtain must cover the whole screen: \"" + r->gameObject().name() +
                       "\" needs \"stretch\": true and no position, size, scale or roll");
    }

    // Added only after all the checks, so the loader never gets a curtain that breaks the rules
    // above.
    auto& loader = root.AddComponent<Manager::QSceneManager>();
    loader.Blackground = &curtain;
}

// World-space canvases (labels, floating buttons) take touches through the main camera.
void ProjectWorldCanvasesWithTheMainCamera() {
    // The projection is shared by all canvases, so one that is already set is kept, and building
    // another HUD changes nothing.
    if (engine::Canvas::worldToScreen()) return;
    engine::Canvas::SetWorldToScreen([](engine::Vector3 world) -> std::optional<engine::Vector2> {
        // The camera is looked up on every call, not captured, so the projection follows a change
        // of main camera.
        const engine::Camera* camera = engine::Camera::Main();
        if (!camera) return std::nullopt;
        engine::Vector3 p = camera->WorldToScreenPoint(world);
        // A point level with or behind the camera has no usable screen position. Without this test
        // it could still yield coordinates and take touches meant for something else.
        if (p.z <= 0) return std::nullopt;
        return engine::Vector2{p.x, p.y};
    });
}

} // namespace

engine::GameObject& BuildHud(engine::Scene& scene, const engine::JsonNode& hud) {
    ProjectWorldCanvasesWithTheMainCamera();
    // Sprites are loaded first because the sections below name sprites in their settings.
    if (hud.Has("sprites")) engine::SpriteRegistry::Load(engine::Content::Load(hud.String("sprites")));
    engine::Scene::BuildScope scope(scene);
    // The stocks are optional and are created before the strip and labels that deal with
    // resources.
    if (hud.Has("resources")) BuildResources(scene, hud["resources"]);
    const engine::JsonNode layout = hud["layout"];
    engine::GameObject& root = engine::BuildUi(scene, layout, nullptr);
    // Checked before the sections run, so that none of them adds components to a tree without a
    // canvas at its root.
    if (!root.GetComponent<engine::Canvas>()) layout.Fail("the HUD's root must be a canvas");
    BuildSticks(root, layout, hud["sticks"]);
    BuildResourceStrip(root, layout, hud["resourceStrip"]);
    BuildTip(root, layout, hud["tip"]);
    BuildResourceLabels(scene, root, layout, hud["resourceLabels"]);
    BuildCombatText(scene, hud["combatText"]);
    // Kept last so that the HUD's own canvas is among those the curtain must sort above.
    BuildSceneLoader(scene, hud["sceneLoader"]);
    return root;
}

engine::GameObject& BuildHudFile(engine::Scene& scene, const std::string& relativePath) {
    return BuildHud(scene, engine::Content::Load(relativePath));
}

} // namespace Quarn::Ui
