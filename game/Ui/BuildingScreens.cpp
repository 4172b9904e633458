/*
 * Builds the building screens from a JSON description: the menu with its card pages, the details,
 * store and character panels, the placement controls and the floating repair button. Each builder
 * finds objects in the finished layout by path, adds the component that drives them, fills its
 * references and wires its buttons. Panels are registered with the shared DetailUI hub, which also
 * handles placing, upgrading and taking back. Wrong paths, sounds, icons or canvases are reported
 * against their JSON node while loading. The menu is built first, because later steps reuse its
 * click sound and its description box is handed to the cards.
 */
#include "game/Ui/BuildingScreens.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Building/GroceryStoreBuilding.h"
#include "game/Manager/QSceneManager.h"
#include "game/Ui/BaseBuildingUi.h"
#include "game/Ui/BuildingButton.h"
#include "game/Ui/BuildingDetailsUI.h"
#include "game/Ui/BuildingUiClick.h"
#include "game/Ui/BuildingUiDetail.h"
#include "game/Ui/CharacterDetailUi.h"
#include "game/Ui/DetailUI.h"
#include "game/Ui/GroceryStoreUi.h"
#include "game/Ui/RepairButton.h"
#include "game/Ui/TutorialChat.h"
#include "game/Ui/UiContent.h"

#include <functional>

namespace Quarn::Ui {
namespace {

// Wires the button at `path` to `action`, which runs only while the screens take taps.
void OnClick(engine::GameObject& root, const std::string& path, const engine::JsonNode& where,
             std::function<void()> action) {
    auto& button = Need<engine::Button>(root, path, where, "a button");
    // The check runs at each click and not when the button is wired, so a button goes quiet as
    // soon as the screens stop taking taps and works again afterwards.
    button.onClick.AddListener([action = std::move(action)] {
        if (DetailUI::TakesTaps()) action();
    });
}

// Turns a member function into a click action. It holds a reference instead of a bare pointer, so
// a click that comes after the target is gone does nothing.
template <class T> std::function<void()> Call(T& target, void (T::*op)()) {
    engine::Ref<T> ref(target);
    return [ref, op] {
        if (T* t = ref.Get()) (t->*op)();
    };
}

// A panel's close button hides it with a click.
void CloseButton(engine::GameObject& root, const std::string& panel, const engine::JsonNode& where,
                 const std::string& sound) {
    // The panel is looked up once, while building, so a wrong path fails at load. Its button must
    // be a direct child called Close.
    engine::Ref<engine::GameObject> target(engine::FindUiPath(root, panel, where));
    OnClick(root, panel + "/Close", where, [target, sound] {
        engine::GameObject* go = target.Get();
        if (!go) return;
        // The sound is played through the scene's audio service, so hiding the panel right after
        // does not depend on the panel playing it.
        go->scene().Service<engine::AudioManager>().Play(sound);
        go->SetActive(false);
    });
}

// A sound group named by the member `key` (empty or absent: silent); it must be in the level's banks.
std::string SoundField(engine::Scene& scene, const engine::JsonNode& j, std::string_view key) {
    const std::string group = j.String(key, "");
    if (!group.empty() && !scene.Service<engine::AudioManager>().bank().FindGroup(group))
        j[key].Fail("no sound bank has the group \"" + group + "\"");
    return group;
}

// Shorthand for the text lookups below; a path that leads to no text is reported against the
// layout node.
engine::Text& ValueOf(engine::GameObject& root, const std::string& path, const engine::JsonNode& where) {
    return Need<engine::Text>(root, path, where, "a text");
}

// Makes one card for each entry of the page's list, inside the content of its scroll view. Entries
// are checked before their card is built, and the code after each Fail relies on it not returning.
// The menu's uiDetail must already be set, since each card takes a copy of that reference.
void BuildCards(engine::Scene& scene, BuildingButton& menu, engine::GameObject& page, const engine::JsonNode& list,
                const engine::JsonNode& cardSpec, const engine::JsonNode& layout) {
    auto& ui = page.AddComponent<BaseBuildingUi>();
    auto* scroll = page.GetComponent<engine::ScrollRect>();
    if (!scroll || !scroll->content) layout.Fail("the page \"" + page.name() + "\" needs a scroll view with a content");
    engine::RectTransform& content = *scroll->content.Get();
    // A scene without a catalogue is accepted as long as the list is empty; otherwise the first
    // entry fails as an unknown kind.
    const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
    const engine::JsonNode cardLayout = cardSpec["layout"];
    const float spacing = cardSpec.FloatOr("spacing", 0, 0, 1000);
    // The two frame sprites are looked up once and shared by all cards of the page.
    const engine::Sprite* active = SpriteField(cardSpec, "ActiveFrame");
    const engine::Sprite* inactive = SpriteField(cardSpec, "unActiveFrame");
    float y = 0;
    for (const engine::JsonNode& entry : list.Elements()) {
        const std::string kind = entry.String("building");
        const Building::BuildingLevelDB* data = catalogue ? catalogue->Data(kind) : nullptr;
        if (!data) entry["building"].Fail("no building kind is named \"" + kind + "\" in the level's buildings");
        // This has to come before the level is read: with no levels the upper limit below would be
        // -1 and there would be nothing to index.
        if (data->buildingLevels.empty()) entry["building"].Fail("the kind \"" + kind + "\" has no levels");
        // The level counts from 0 and defaults to the first, so a kind with three levels accepts 0
        // to 2.
        const int level = entry.IntOr("BuildingLevel", 0, 0, data->LevelCount() - 1);
        // Icons of all levels are checked, not only the one on the card, because the details panel
        // looks up the icon of whatever level a building has reached.
        for (const Building::BuildingLevel& l : data->buildingLevels)
            if (!l.BuildingIcon.empty() && !engine::SpriteRegistry::Find(l.BuildingIcon))
                entry["building"].Fail("the kind \"" + kind + "\" shows the icon \"" + l.BuildingIcon +
                                       "\", which no sprite file defines");

        engine::GameObject& go = engine::BuildUi(scene, cardLayout, &content.transform());
        auto& card = go.AddComponent<BuildingUiClick>();
        // The frame is the image on the card's root; the card swaps its sprite between the two
        // frames, so a template without that image is refused.
        card.FraneImage = go.GetComponent<engine::Image>();
        if (!card.FraneImage) cardLayout.Fail("a card needs an image on its root: its frame");
        card.ActiveFrame = active;
        card.unActiveFrame = inactive;
        // The card keeps a pointer into the catalogue's data, so the catalogue must outlive the
        // cards.
        card.buildingData = data;
        card.buildingUiDetail = menu.uiDetail;
        card.BuildingLevel = level;
        card.Gold = &ValueOf(go, "Gold/Text", cardLayout);
        card.Wood = &ValueOf(go, "Wood/Text", cardLayout);
        card.Power = &ValueOf(go, "Power/Text", cardLayout);
        card.DragOffest = entry.Vec3Or("DragOffest", {});
        card.PlaceSound = SoundField(scene, cardSpec, "PlaceSound");
        card.SelectSound = SoundField(scene, cardSpec, "SelectSound");
        // The index is in range because IntOr limited the level above.
        const Building::BuildingLevel& shown = data->buildingLevels[static_cast<size_t>(level)];
        ValueOf(go, "Name", cardLayout).SetText(shown.BuildingName);
        Need<engine::Image>(go, "Icon", cardLayout, "an image").SetSprite(engine::SpriteRegistry::Find(shown.BuildingIcon));
        ui.buildingUiClicks.emplace_back(&card);

        // Cards stack from the top of the list, each the template's height apart.
        auto* rect = go.GetComponent<engine::RectTransform>();
        // Anchors and pivot sit at the top centre, so a position of 0 touches the top edge and
        // lower cards need negative values. With cards 100 high and a spacing of 10, three cards
        // land at 0, -110 and -220.
        rect->SetAnchors({0.5f, 1}, {0.5f, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetAnchoredPosition({0, -y});
        y += rect->sizeDelta().y + spacing;
    }
    // The content grows to hold the stack and keeps its width. In the same example it becomes 330
    // high, which includes the spacing after the last card. An empty list gives a height of 0.
    content.SetSizeDelta({content.sizeDelta().x, y});
}

// Fills the menu's references first, then builds the three card pages, then wires the buttons. Any
// path missing from the layout stops the build here.
void BuildMenu(engine::Scene& scene, engine::GameObject& root, BuildingButton& menu, const engine::JsonNode& j,
               const engine::JsonNode& layout) {
    const engine::JsonNode b = j["button"];
    menu.SelectSound = SoundField(scene, b, "SelectSound");
    menu.FocusButton = &engine::FindUiPath(root, "BuildButton/Focus", layout);
    menu.BuildingUi = &engine::FindUiPath(root, "BuildingUi", layout);
    menu.SelectUi = &engine::FindUiPath(root, "BuildingUi/SelectUi", layout);
    menu.BaseBuildingUi = &engine::FindUiPath(root, "BuildingUi/BaseBuildingUi", layout);
    menu.TurretBuildingUi = &engine::FindUiPath(root, "BuildingUi/TurretBuildingUi", layout);
    menu.WallBuildingUi = &engine::FindUiPath(root, "BuildingUi/WallBuildingUi", layout);
    engine::GameObject& detailObject = engine::FindUiPath(root, "BuildingUi/Detail", layout);
    auto& detail = detailObject.AddComponent<BuildingUiDetail>();
    detail.text = &ValueOf(detailObject, "Text", layout);
    detail.textBuildName = &ValueOf(detailObject, "Name", layout);
    // Must be set before the pages are built below, as BuildCards copies it into every card.
    menu.uiDetail = &detail;
    const engine::JsonNode where = j["InputUi"];
    // The sticks belong to another screen and are found by name in the scene, so that screen has
    // to exist already.
    engine::GameObject* sticks = scene.Find(where.AsString());
    if (!sticks) where.Fail("no object \"" + where.AsString() + "\" in the scene: build the HUD first");
    menu.InputUi = sticks;

    const engine::JsonNode cardSpec = j["card"];
    const engine::JsonNode pages = j["pages"];
    // Names and lists run in parallel, in the page order ShowPage expects: base buildings,
    // turrets, walls. The same names serve as layout paths and as keys under pages, so changing
    // one means changing the JSON too.
    const char* names[3] = {"BaseBuildingUi", "TurretBuildingUi", "WallBuildingUi"};
    engine::Ref<engine::ScrollRect>* lists[3] = {&menu.scrollRect1, &menu.scrollRect2, &menu.scrollRect3};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& page = engine::FindUiPath(root, std::string("BuildingUi/") + names[i], layout);
        BuildCards(scene, menu, page, pages[names[i]], cardSpec, layout);
        *lists[i] = page.GetComponent<engine::ScrollRect>();
    }

    OnClick(root, "BuildButton", layout, Call(menu, &BuildingButton::PressButton));
    // The first press answers the tutorial's call to the button: its attention pulse stops.
    OnClick(root, "BuildButton", layout, Call(menu, &BuildingButton::CloseBuildingButtonAnimator));
    OnClick(root, "BuildingUi/Close", layout, Call(menu, &BuildingButton::Close));
    const char* tabs[3] = {"Base", "Turret", "Wall"};
    engine::Ref<BuildingButton> ref(menu);
    // The index is captured by value, so each tab keeps its own page number: Base opens 0, Turret
    // 1 and Wall 2. The order of the tabs must match that of the names above.
    for (int i = 0; i < 3; ++i)
        OnClick(root, std::string("BuildingUi/SelectUi/") + tabs[i], layout, [ref, i] {
            if (BuildingButton* m = ref.Get()) m->ShowPage(i);
        });
}

// Adds the details component to its panel and connects every label, group and button it writes to.
// Upgrading and taking back go to the hub, while repairing and hiring are done by the panel
// itself.
void BuildDetails(engine::GameObject& root, DetailUI& hub, const engine::JsonNode& j, const engine::JsonNode& layout) {
    engine::Scene& scene = root.scene();
    engine::GameObject& panel = engine::FindUiPath(root, "BuildingDetails", layout);
    auto& d = panel.AddComponent<BuildingDetailsUI>();
    d.BuildingName = &ValueOf(panel, "Name", layout);
    d.BuildingDefense = &ValueOf(panel, "Stats/Defense/Value", layout);
    d.BuildingAttack = &ValueOf(panel, "Stats/Attack/Value", layout);
    d.BuildingAttackCD = &ValueOf(panel, "Stats/AttackCD/Value", layout);
    d.AttackRange = &ValueOf(panel, "Stats/AttackRange/Value", layout);
    d.UpLevelGold = &ValueOf(panel, "UpLevel/Gold/Text", layout);
    d.UpLevelWood = &ValueOf(panel, "UpLevel/Wood/Text", layout);
    d.ReBackGold = &ValueOf(panel, "ReBack/Gold/Text", layout);
    d.ReBackWood = &ValueOf(panel, "ReBack/Wood/Text", layout);
    d.CurDefense = &ValueOf(panel, "Health/Amount", layout);
    d.DefenseSlider = &Need<engine::Slider>(panel, "Health/Slider", layout, "a slider");
    d.image = &Need<engine::Image>(panel, "Icon", layout, "an image");
    d.MaxLevelButton = &engine::FindUiPath(panel, "UpLevel/MaxLevelButton", layout);
    d.UpLevelButton = &engine::FindUiPath(panel, "UpLevel/UpLevelButton", layout);
    // These groups are the whole rows, parents of the values found above, so hiding one takes its
    // label along.
    d.AttackGroup = &engine::FindUiPath(panel, "Stats/Attack", layout);
    d.AttackCDGroup = &engine::FindUiPath(panel, "Stats/AttackCD", layout);
    d.AttackRangeGroup = &engine::FindUiPath(panel, "Stats/AttackRange", layout);
    d.RepairTitle = &engine::FindUiPath(panel, "Repair/RepairTitle", layout);
    d.RepairIcon = &engine::FindUiPath(panel, "Repair/RepairIcon", layout);
    d.RepairSound = SoundField(scene, j, "RepairSound");
    // The animator is added here because the layout only supplies the icon. UpdateUi later looks
    // it up on this same object to set its Repair flag. It runs on unscaled time, apart from the
    // game's time scale.
    d.RepairIcon->AddComponent<engine::Animator>(engine::AnimatorController::LoadContent(j.String("RepairIconAnimator")))
        .unscaledTime = true;
    d.RecruitGroup = &engine::FindUiPath(panel, "Stats/Recruit", layout);
    d.RecruitGold = &ValueOf(panel, "Stats/Recruit/Gold/Text", layout);
    d.RecruitCount = &ValueOf(panel, "Stats/Recruit/Count", layout);
    d.RecruitSound = SoundField(scene, j, "RecruitSound");
    // The hub reaches the panel through this reference, so it has to be set for the panel to be
    // used.
    hub.BuildingDetailsUI = &d;

    OnClick(panel, "UpLevel/UpLevelButton", layout, Call(hub, &DetailUI::UpLevelBuilding));
    OnClick(panel, "ReBack/ReBackButton", layout, Call(hub, &DetailUI::ReBackBuilding));
    // The repair icon doubles as the repair button, so it needs a button component in the layout
    // as well as the animator.
    OnClick(panel, "Repair/RepairIcon", layout, Call(d, &BuildingDetailsUI::RepairBuild));
    OnClick(panel, "Stats/Recruit/RecruitButton", layout, Call(d, &BuildingDetailsUI::Recruit));
}

// The store has two trades, each with its own pair of gold and wood labels and its own button.
// Both share one sound for failure.
void BuildStore(engine::GameObject& root, DetailUI& hub, const engine::JsonNode& j, const engine::JsonNode& layout) {
    engine::Scene& scene = root.scene();
    engine::GameObject& panel = engine::FindUiPath(root, "GroceryStore", layout);
    auto& s = panel.AddComponent<GroceryStoreUi>();
    s.WoodExchange_Gold = &ValueOf(panel, "WoodTrade/Gold/Text", layout);
    s.WoodExchange_Wood = &ValueOf(panel, "WoodTrade/Wood/Text", layout);
    s.GoldExchange_Wood = &ValueOf(panel, "GoldTrade/Wood/Text", layout);
    s.GoldExchange_Gold = &ValueOf(panel, "GoldTrade/Gold/Text", layout);
    // Store sounds may be left out of the JSON and are then silent, but a name that no bank knows
    // stops the build.
    s.ExchangeGoldSound = SoundField(scene, j, "ExchangeGoldSound");
    s.ExchangeWoodSound = SoundField(scene, j, "ExchangeWoodSound");
    s.FailSound = SoundField(scene, j, "FailSound");
    hub.groceryStoreUi = &s;
    OnClick(panel, "WoodTrade/ExchangeWood", layout, Call(s, &GroceryStoreUi::ExchangeWood));
    OnClick(panel, "GoldTrade/ExchangeGold", layout, Call(s, &GroceryStoreUi::ExchangeGold));
}

// Connects the character panel's labels, health bar and two command buttons. The three icons are
// resolved here, so the panel only has to choose between them.
void BuildCharacter(engine::GameObject& root, DetailUI& hub, const engine::JsonNode& j, const engine::JsonNode& layout) {
    engine::GameObject& panel = engine::FindUiPath(root, "CharacterDetail", layout);
    auto& c = panel.AddComponent<CharacterDetailUi>();
    c.CharacterName = &ValueOf(panel, "Name", layout);
    c.CharacterIcon = &Need<engine::Image>(panel, "Icon", layout, "an image");
    c.CharacterHealth = &ValueOf(panel, "Stats/MaxHealth/Value", layout);
    c.CharacterDamage = &ValueOf(panel, "Stats/Damage/Value", layout);
    c.CharacterAttackCd = &ValueOf(panel, "Stats/AttackCd/Value", layout);
    c.HealthSlideAmount = &ValueOf(panel, "Health/Amount", layout);
    c.HealthSlider = &Need<engine::Slider>(panel, "Health/Slider", layout, "a slider");
    c.HumanIcon = SpriteField(j, "HumanIcon");
    c.AnimalIcon = SpriteField(j, "AnimalIcon");
    c.DinosaurIcon = SpriteField(j, "DinosaurIcon");
    // The group is the parent of both command buttons, so the panel can show or hide them
    // together.
    c.CommandGroup = &engine::FindUiPath(panel, "Commands", layout);
    hub.characterDetailUi = &c;
    OnClick(panel, "Commands/Follow", layout, Call(c, &CharacterDetailUi::FollowPlayer));
    OnClick(panel, "Commands/Defend", layout, Call(c, &CharacterDetailUi::DefendPosition));
}

// The floating repair button: a small world-space canvas that turns to the camera, with the button.
void BuildRepairButton(engine::Scene& scene, DetailUI& hub, const engine::JsonNode& j) {
    // The layout is copied by value because the template keeps its builder and runs it again for
    // later buttons, when the node passed in here may no longer exist. File and path are copied
    // with it so that late errors still name their place.
    nlohmann::json raw = j["layout"].raw();
    const std::string file = j.file(), path = j["layout"].path();
    const std::string controller = j.String("animator");
    engine::AnimatorController::LoadContent(controller); // checked now, not when the first building is hit
    const bool look = j.Bool("LookAtCamera", true);
    hub.RepairUiOffest = j.Vec3Or("offset", {0, 3, 0});
    hub.RepairUiTemplate = &scene.Templates().Add(
        "BuildingRepairUI", [raw, file, path, controller, look](engine::Scene& s) -> engine::GameObject& {
            // A node is rebuilt from the copies on each run, since a JsonNode carries the file and
            // path used in its messages.
            engine::JsonNode n(raw, file, path);
            engine::GameObject& go = engine::BuildUi(s, n, nullptr);
            if (!go.GetComponent<engine::Button>()) n.Fail("the repair button's root needs a button");
            auto& animator = go.AddComponent<engine::Animator>(engine::AnimatorController::LoadContent(controller));
            // Each button made from the template gets its own animator and RepairButton component,
            // joined here.
            auto& button = go.AddComponent<RepairButton>();
            button.LookAtCamera = look;
            button.animator = &animator;
            return go;
        });
    // Build one now, so that a broken layout fails at load.
    engine::GameObject& probe = engine::Instantiate(scene, *hub.RepairUiTemplate, {}, engine::Quaternion::Identity(), nullptr, false);
    // The button floats in the scene beside a building, so a screen-space canvas would not do.
    if (!probe.GetComponent<engine::Canvas>() || probe.GetComponent<engine::Canvas>()->renderMode() != engine::RenderMode::WorldSpace)
        j["layout"].Fail("the repair button's root must be a world-space canvas");
    // The trial button has served its purpose once the checks pass and must not stay in the scene.
    engine::Destroy(probe);
}

// Reads the hub's settings and wires the placement controls. Where a number is missing,
// FlameUpdate and RotateAmount keep the values the hub already has.
void BuildHub(engine::GameObject& root, DetailUI& hub, const engine::JsonNode& j, const engine::JsonNode& layout) {
    engine::Scene& scene = root.scene();
    // The lower limit of 1 keeps zero and negative values out.
    hub.FlameUpdate = j.FloatOr("FlameUpdate", hub.FlameUpdate, 1, 100000);
    hub.ConfirmBuildingUiOffest = j.Vec3Or("ConfirmBuildingUiOffest", {});
    // Limited to one full turn either way; the sign allows turning in both directions.
    hub.RotateAmount = j.FloatOr("RotateAmount", hub.RotateAmount, -360, 360);
    hub.BuildingCompleteSound = SoundField(scene, j, "BuildingCompleteSound");
    hub.CancleSound = SoundField(scene, j, "CancleSound");
    hub.RotateBuildingSound = SoundField(scene, j, "RotateBuildingSound");
    hub.ConfirmBuilding = &engine::FindUiPath(root, "ConfirmBuilding", layout);
    // The hub gets the confirm button separately from its group, so it can be handled apart from
    // Rotate and Cancel.
    hub.ConfirmBuildingButton = &engine::FindUiPath(root, "ConfirmBuilding/Confirm", layout);
    OnClick(root, "ConfirmBuilding/Rotate", layout, Call(hub, &DetailUI::RotateBuilding));
    OnClick(root, "ConfirmBuilding/Confirm", layout, Call(hub, &DetailUI::Building));
    OnClick(root, "ConfirmBuilding/Cancel", layout, Call(hub, &DetailUI::HideConfirmBuildingUi));
}

} // namespace

// Builds everything in a fixed order and returns the root. Steps may use what earlier ones set, so
// moving one means checking what it reads.
engine::GameObject& BuildBuildingScreens(engine::Scene& scene, const engine::JsonNode& j) {
    // Sprites come first because the layout, the cards and the character icons all look them up by
    // name.
    if (j.Has("sprites")) engine::SpriteRegistry::Load(engine::Content::Load(j.String("sprites")));
    // The scope lasts until this function returns, so it covers every panel built below.
    engine::Scene::BuildScope scope(scene);
    const engine::JsonNode layout = j["layout"];
    engine::GameObject& root = engine::BuildUi(scene, layout, nullptr);
    // The root's sorting order is compared with the curtain's when a scene loader exists. Equal
    // orders are refused too: with the curtain at 100, a canvas at 99 passes and one at 100 fails.
    auto* canvas = root.GetComponent<engine::Canvas>();
    if (!canvas || canvas->renderMode() != engine::RenderMode::ScreenSpace)
        layout.Fail("the building screens' root must be a screen-space canvas");
    // The scene loader's curtain must stay over everything, these screens included.
    if (const Manager::QSceneManager* loader = Manager::QSceneManager::instance)
        if (const auto* top = loader->GetComponent<engine::Canvas>(); top && top->sortingOrder() <= canvas->sortingOrder())
            layout["canvas"].Fail("the screens must sort below the scene loader's curtain (sortingOrder " +
                                  std::to_string(top->sortingOrder()) + ")");

    // The hub and the menu live on the root itself and are added before the builders run, since
    // these take references to them.
    auto& hub = root.AddComponent<DetailUI>();
    auto& menu = root.AddComponent<BuildingButton>();
    BuildMenu(scene, root, menu, j, layout);
    BuildDetails(root, hub, j["details"], layout);
    BuildStore(root, hub, j["store"], layout);
    BuildCharacter(root, hub, j["character"], layout);
    BuildHub(root, hub, j["hub"], layout);
    // Takes the scene instead of the root, because repair buttons are world-space objects of their
    // own and not children of these screens.
    BuildRepairButton(scene, hub, j["repairButton"]);
    auto& pulse = engine::FindUiPath(root, "BuildButton", layout)
                      .AddComponent<engine::Animator>(engine::AnimatorController::LoadContent(j["button"].String("animator")));
    // The attention pulse ignores the game's time scale, like the repair icon's animation.
    pulse.unscaledTime = true;
    menu.BuildingButtonAnimator = &pulse;
    // The tutorial, built before these screens, draws the eye to the build button.
    if (auto* tutorial = scene.FindObjectOfType<TutorialChat>(true)) tutorial->BuildButtonAnimator = &pulse;
    // BuildMenu has read this sound by now, so the close buttons of the three panels share the
    // menu's click.
    const std::string click = menu.SelectSound;
    for (const char* panel : {"BuildingDetails", "GroceryStore", "CharacterDetail"})
        CloseButton(root, panel, layout, click);
    return root;
}

// Loads the description from a content path and builds from it; errors surface just as in the
// function above.
engine::GameObject& BuildBuildingScreensFile(engine::Scene& scene, const std::string& relativePath) {
    return BuildBuildingScreens(scene, engine::Content::Load(relativePath));
}

} // namespace Quarn::Ui
