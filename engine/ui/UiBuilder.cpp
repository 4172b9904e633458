/*
 * Builds a tree of UI objects from a JSON node in two passes. Build creates an object, reads its
 * components and recurses into its children, noting in `late` the nodes that have a slider or
 * scroll view. BuildUi adds those two components afterwards, because they find their parts by path
 * among the descendants. Bad input is reported through Fail on the JSON node concerned.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Without "mode" or "referenceResolution" the Canvas keeps its own defaults; the remaining
// settings are written each time, with the fallbacks given here.
void ReadCanvas(GameObject& go, const JsonNode& j) {
    auto& c = go.AddComponent<Canvas>();
    if (j.Has("mode"))
        c.SetRenderMode(j["mode"].AsChoice({"screen", "world"}) == 0 ? RenderMode::ScreenSpace
                                                                     : RenderMode::WorldSpace);
    if (j.Has("referenceResolution")) {
        Vector2 r = j["referenceResolution"].AsVector2();
        if (r.x <= 0 || r.y <= 0) j["referenceResolution"].Fail("expected a positive width and height");
        c.SetReferenceResolution(r);
    }
    c.SetMatchWidthOrHeight(j.FloatOr("match", 1, 0, 1));
    c.SetSortingOrder(j.IntOr("sortingOrder", 0));
    c.SetFaceCamera(j.Bool("faceCamera", false));
}

// Later keys override earlier ones, so the shorthands "anchor" and "stretch" come before the exact
// fields. "stretch" with an "anchorMax" of (1, 0.5) leaves anchors from (0, 0) to (1, 0.5), and a
// "size" replaces the zero that "stretch" sets.
void ReadRect(RectTransform& r, const JsonNode& j) {
    if (j.Has("anchor")) {
        Vector2 a = j["anchor"].AsVector2();
        r.SetAnchors(a, a);
    }
    if (j.Bool("stretch", false)) {
        r.SetAnchors({0, 0}, {1, 1});
        r.SetSizeDelta({0, 0});
    }
    if (j.Has("anchorMin")) r.SetAnchorMin(j["anchorMin"].AsVector2());
    if (j.Has("anchorMax")) r.SetAnchorMax(j["anchorMax"].AsVector2());
    if (j.Has("pivot")) r.SetPivot(j["pivot"].AsVector2());
    if (j.Has("position")) r.SetAnchoredPosition(j["position"].AsVector2());
    if (j.Has("size")) r.SetSizeDelta(j["size"].AsVector2());
    if (j.Has("scale")) {
        JsonNode s = j["scale"];
        // A plain number scales all three axes alike; anything else is read as a vector.
        if (s.raw().is_number()) {
            float k = s.AsFloat();
            r.SetLocalScale({k, k, k});
        } else {
            r.SetLocalScale(s.AsVector3());
        }
    }
    if (j.Has("roll")) r.SetRoll(j.Float("roll"));
}

// {"shader": "UI/Heartbeat", "floats": {"_Speed": 1.2}, "colors": {"_Color": "#ff3030"}}: each image gets its
// own material, so that code changing one image's properties leaves the others alone.
std::shared_ptr<Material> ReadUiMaterial(const JsonNode& j) {
    auto material = std::make_shared<Material>();
    JsonNode shader = j["shader"];
    // Called only to reject a shader name outside this list; the returned index is not used.
    shader.AsChoice({"UI/Default", "UI/Heartbeat", "UI/DamageFrame", "UI/Blur"});
    material->SetShader(shader.AsString());
    if (j.Has("floats"))
        for (const auto& [name, value] : j["floats"].Members()) material->SetFloat(name, value.AsFloat(-1000, 1000));
    if (j.Has("colors"))
        for (const auto& [name, value] : j["colors"].Members()) material->SetColor(name, value.AsColor());
    return material;
}

void ReadImage(GameObject& go, const JsonNode& j) {
    auto& img = go.AddComponent<Image>();
    // The image is given a pointer to the registry's own sprite, so the sprite must be registered
    // before the UI is built; an unknown name fails at this key.
    if (j.Has("sprite")) img.SetSprite(&SpriteRegistry::Get(j.String("sprite"), j["sprite"]));
    img.SetColor(j.ColorOr("color", Color::White()));
    img.SetRaycastTarget(j.Bool("raycastTarget", true));
    if (j.Has("type"))
        img.SetType(j["type"].AsChoice({"simple", "filled"}) == 0 ? ImageType::Simple : ImageType::Filled);
    // The index is cast to FillMethod, so the strings must stay in the order of its enumerators.
    if (j.Has("fillMethod"))
        img.SetFillMethod(static_cast<FillMethod>(
            j["fillMethod"].AsChoice({"horizontal", "vertical", "radial180", "radial360"})));
    img.SetFillOrigin(j.IntOr("fillOrigin", 0, 0, 3));
    img.SetFillAmount(j.FloatOr("fillAmount", 1, 0, 1));
    img.SetFillClockwise(j.Bool("clockwise", true));
    if (j.Has("material")) img.SetMaterial(ReadUiMaterial(j["material"]));
}

void ReadText(GameObject& go, const JsonNode& j) {
    auto& t = go.AddComponent<Text>();
    t.SetText(j.String("text", ""));
    // The fallback is the new label's own font size, so the default is kept in one place, the Text
    // class.
    t.SetFontSize(j.FloatOr("fontSize", t.fontSize(), 1, 1000));
    t.SetColor(j.ColorOr("color", Color::White()));
    // The strings follow the order of TextAnchor, as the index is cast: "middleLeft" is index 3,
    // as is MiddleLeft.
    if (j.Has("alignment"))
        t.SetAlignment(static_cast<TextAnchor>(
            j["alignment"].AsChoice({"upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
                                     "middleRight", "lowerLeft", "lowerCenter", "lowerRight"})));
    t.SetWrap(j.Bool("wrap", true));
    t.SetLineSpacing(j.FloatOr("lineSpacing", 1, 0.1f, 10));
    t.SetRaycastTarget(j.Bool("raycastTarget", false));
}

// Builds one node and, depth first, its children in document order. `late` is shared by the whole
// recursion, while `out` receives this node's own object.
void Build(Scene& scene, const JsonNode& j, Transform* parent,
           std::vector<std::pair<GameObject*, JsonNode>>& late, GameObject*& out) {
    if (!j.IsObject()) j.Fail("expected a UI node (an object)");
    std::string name = j.String("name");
    // A slash separates the levels of a path in FindUiPath, so a name containing one could not be
    // looked up.
    if (name.empty() || name.find('/') != std::string::npos) j["name"].Fail("expected a name without '/'");
    GameObject& go = CreateUiObject(scene, name, parent);
    out = &go;
    if (j.Has("canvas")) ReadCanvas(go, j["canvas"]);
    // Relies on CreateUiObject having given the object its RectTransform.
    ReadRect(*go.GetComponent<RectTransform>(), j);
    if (j.Has("group")) {
        JsonNode g = j["group"];
        auto& group = go.AddComponent<CanvasGroup>();
        group.SetAlpha(g.FloatOr("alpha", 1, 0, 1));
        group.SetInteractable(g.Bool("interactable", true));
        group.SetBlocksRaycasts(g.Bool("blocksRaycasts", true));
    }
    if (j.Bool("mask", false)) go.AddComponent<RectMask>();
    if (j.Has("image")) ReadImage(go, j["image"]);
    if (j.Has("text")) ReadText(go, j["text"]);
    if (j.Has("button")) {
        JsonNode b = j["button"];
        auto& button = go.AddComponent<Button>();
        if (b.IsObject())
            button.SetInteractable(b.Bool("interactable", true));
        else if (!b.AsBool())
            b.Fail("expected true or an object");
    }
    // Noted before the recursion, so an outer scroll view or slider is set up before those nested
    // inside it. The JSON node is stored along with the object because the second pass reads its
    // settings from there.
    if (j.Has("slider") || j.Has("scroll")) late.emplace_back(&go, j);
    if (j.Has("children"))
        for (const JsonNode& c : j["children"].Elements()) {
            GameObject* child = nullptr;
            Build(scene, c, &go.transform(), late, child);
        }
    // The object is switched off after its children are in place; a slider or scroll view noted
    // above is still added to it later.
    if (!j.Bool("active", true)) go.SetActive(false);
}

// `where` supplies both the path and the place to report a failure. The dereference relies on the
// objects below `root` having been made by Build, each with a RectTransform.
RectTransform& RectAt(GameObject& root, const JsonNode& where) {
    return *FindUiPath(root, where.AsString(), where).GetComponent<RectTransform>();
}

} // namespace

// The path is relative to `root`; `where` serves only to locate the error when nothing is found.
GameObject& FindUiPath(GameObject& root, const std::string& path, const JsonNode& where) {
    Transform* t = root.transform().Find(path);
    if (!t) where.Fail("\"" + root.name() + "\" has no child \"" + path + "\"");
    return t->gameObject();
}

GameObject& BuildUi(Scene& scene, const JsonNode& node, Transform* parent) {
    // Lives until the function returns, so it spans the second pass as well as the first.
    Scene::BuildScope scope(scene);
    std::vector<std::pair<GameObject*, JsonNode>> late;
    GameObject* root = nullptr;
    Build(scene, node, parent, late, root);
    // Sliders and scroll views refer to their children, which exist now.
    for (auto& [go, j] : late) {
        if (j.Has("slider")) {
            JsonNode s = j["slider"];
            auto& slider = go->AddComponent<Slider>();
            // The fill and handle are assigned before the range and value, so that the setters
            // below also place them.
            if (s.Has("fill")) slider.fillRect = &RectAt(*go, s["fill"]);
            if (s.Has("handle")) slider.handleRect = &RectAt(*go, s["handle"]);
            float min = s.FloatOr("min", 0), max = s.FloatOr("max", 1);
            // Without this check SetRange would quietly raise the maximum to the minimum.
            if (max < min) s["max"].Fail("expected a maximum not below the minimum");
            slider.SetRange(min, max);
            slider.SetWholeNumbers(s.Bool("wholeNumbers", false));
            // Must follow SetRange, since the value is clamped to the range in force: 50 meant for
            // 0 to 100 would become 1 under the default range of 0 to 1.
            slider.SetValueWithoutNotify(s.FloatOr("value", min));
            slider.SetInteractable(s.Bool("interactable", true));
        }
        if (j.Has("scroll")) {
            JsonNode s = j["scroll"];
            auto& scroll = go->AddComponent<ScrollRect>();
            // The content is required, so it is looked up unconditionally; without a viewport the
            // scroll view falls back to its own rectangle.
            scroll.content = &RectAt(*go, s["content"]);
            if (s.Has("viewport")) scroll.viewport = &RectAt(*go, s["viewport"]);
            scroll.SetVertical(s.Bool("vertical", true));
            scroll.SetHorizontal(s.Bool("horizontal", false));
        }
    }
    return *root;
}

} // namespace engine
