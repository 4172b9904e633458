/*
 * Checks the UI widgets through a live canvas: sliders, a scroll view, the draw list, and the
 * builder that turns JSON into objects. Tests lay out boxes with the fixture or feed a document to
 * BuildUi, drive them with setters or pointer calls, and read back rects, values, draw items or
 * the thrown ContentError. The expected numbers follow from the sizes and positions each test sets
 * up, so changing a box means reworking them.
 */
#include "UiFixture.h"

#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

#include <gtest/gtest.h>

using namespace engine;

namespace ui_test {
namespace {

class WidgetsTest : public UiFixture {};

TEST_F(WidgetsTest, SliderKeepsItsValueInRangeAndMovesItsFill) {
    auto& bar = Box("Bar", {100, 100}, {200, 20});
    auto& fill = Box("Fill", {}, {}, &bar.gameObject());
    auto& slider = bar.gameObject().AddComponent<Slider>();
    slider.fillRect = &fill;
    std::vector<float> changes;
    slider.onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    // The bar is 200 wide, so 0.25 makes the fill 50 wide.
    slider.SetValue(0.25f);
    EXPECT_FLOAT_EQ(fill.rect().width, 50);
    slider.SetValue(1.4f);
    EXPECT_FLOAT_EQ(slider.value(), 1);
    slider.SetValue(-0.1f);
    EXPECT_FLOAT_EQ(slider.value(), 0);
    // The value is already 0, so this call must not raise the event. Four calls therefore leave
    // three entries, holding the clamped 1 and 0 and not the 1.4 and -0.1 passed in.
    slider.SetValue(0);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 1, 0}));

    // A press sets the value from where the finger is along the bar.
    Down(0, {250, 110});
    // Measured from the bar's left edge: (250 - 100) / 200 = 0.75. The later move to x = 120 gives
    // 20 / 200 = 0.1.
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
    MoveTo(0, {150, 110});
    MoveTo(0, {120, 110});
    EXPECT_NEAR(slider.value(), 0.1f, 1e-5f);
    Up(0, {120, 110});
    slider.SetInteractable(false);
    // x = 300 is the bar's right end and would set 1 on an interactable slider; the value has to
    // stay where the drag left it.
    Down(0, {300, 110});
    EXPECT_NEAR(slider.value(), 0.1f, 1e-5f);
}

// A view 300 high over content 900 high leaves 600 units of travel, and the expected offsets below
// are fractions of that 600.
class ScrollTest : public UiFixture {
protected:
    ScrollTest() {
        view = &Box("View", {100, 100}, {200, 300});
        view->gameObject().AddComponent<RectMask>();
        content = &Box("Content", {}, {0, 900}, &view->gameObject());
        // With anchors and pivot at the top, an offset of 0 means scrolled to the top and a
        // positive y means the content has moved up.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0, 1});
        scroll = &view->gameObject().AddComponent<ScrollRect>();
        scroll->content = content;
    }
    RectTransform* view;
    RectTransform* content;
    ScrollRect* scroll;
};

TEST_F(ScrollTest, NormalisedPositionRunsFromTopToBottom) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    // Position 1 is the top and 0 the bottom, so the offset is (1 - position) × 600: 0 gives 600
    // and 0.5 gives 300. The 2 set at the end is clamped to 1.
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 300);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-5f);
    scroll->SetVerticalNormalizedPosition(2);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(ScrollTest, DraggingScrollsWithinBoundsAndOnlyWhenVerticalIsOn) {
    Down(0, {200, 200});
    MoveTo(0, {200, 215});
    MoveTo(0, {200, 315}); // drags 115 up in all: the content follows from the threshold on
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 115);
    MoveTo(0, {200, 1015}); // far past the end: stops at the bottom
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    Up(0, {200, 1015});

    // Back to the top first: with vertical scrolling on, the 100 unit drag below would end near 1
    // - 100 / 600 = 0.83 and not at 1.
    scroll->SetVerticalNormalizedPosition(1);
    scroll->SetVertical(false);
    Down(0, {200, 200});
    MoveTo(0, {200, 300});
    Up(0, {200, 300});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(WidgetsTest, DrawListIsInHierarchyOrderWithGroupAlpha) {
    auto& panel = Box("Panel", {0, 0}, {400, 400});
    panel.GetComponent<Image>()->SetColor(Color(1, 0, 0, 0.8f));
    auto& icon = Box("Icon", {10, 10}, {50, 50}, &panel.gameObject());
    // The false argument leaves the label without an image, so its text is all it draws; the count
    // of three below relies on that.
    auto& label = Box("Label", {10, 100}, {300, 40}, &panel.gameObject(), false);
    label.gameObject().AddComponent<Text>().SetText("资源不足升级！");
    auto& hidden = Box("Hidden", {0, 0}, {10, 10}, &panel.gameObject());
    hidden.gameObject().SetActive(false);
    panel.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);

    auto items = canvas->BuildDrawList();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].object.Get(), &panel.gameObject());
    EXPECT_EQ(items[1].object.Get(), &icon.gameObject());
    EXPECT_EQ(items[2].kind, DrawItem::Kind::Text);
    EXPECT_EQ(items[2].lines, (std::vector<std::string>{"资源不足升级！"}));
    // Group alpha multiplies the graphic's own: 0.8 × 0.5 = 0.4 for the panel, 1 × 0.5 = 0.5 for
    // the icon. The group covers the object it sits on as well as the children.
    EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);
    EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
    EXPECT_FLOAT_EQ(items[1].corners[2].x, 60);

    // Fully transparent graphics are left out.
    icon.GetComponent<Image>()->SetAlpha(0);
    EXPECT_EQ(canvas->BuildDrawList().size(), 2u);
}

TEST_F(WidgetsTest, BuilderMakesATreeFromContent) {
    Sprite ring;
    ring.name = "test_ring";
    ring.shape = SpriteShape::Ring;
    // Registered before BuildUi, because the document refers to the sprite by name and an unknown
    // name is a load error.
    SpriteRegistry::Register(ring);
    nlohmann::json doc = nlohmann::json::parse(R"({
      "name": "Hud", "canvas": {"mode": "screen", "referenceResolution": [1920, 1080]},
      "children": [
        {"name": "Stick", "anchor": [0, 0], "pivot": [0.5, 0.5], "position": [300, 300], "size": [400, 400],
         "image": {"sprite": "test_ring", "color": "#ffffff80"},
         "children": [{"name": "Knob", "size": [120, 120], "image": {"raycastTarget": false}}]},
        {"name": "Bar", "anchor": [1, 1], "pivot": [1, 1], "size": [300, 30], "image": {},
         "slider": {"fill": "Fill", "value": 0.5}, "children": [{"name": "Fill", "image": {}}]},
        {"name": "Tip", "active": false, "text": {"text": "建造失败！", "fontSize": 40, "alignment": "middleCenter"}}
      ]})");
    GameObject& hud = BuildUi(scene(), JsonNode(doc, "hud.json"), nullptr);
    Step();
    GameObject* knob = scene().Find("Hud/Stick/Knob");
    ASSERT_NE(knob, nullptr);
    EXPECT_FALSE(knob->GetComponent<Image>()->raycastTarget());
    EXPECT_EQ(scene().Find("Hud/Stick")->GetComponent<Image>()->sprite()->name, "test_ring");
    auto* bar = scene().Find("Hud/Bar")->GetComponent<Slider>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    // Half of the bar's 300: the builder has to link the slider to the child named in "fill" and
    // apply the value to it.
    EXPECT_FLOAT_EQ(scene().Find("Hud/Bar/Fill")->GetComponent<RectTransform>()->rect().width, 150);
    Transform* tip = hud.transform().Find("Tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->gameObject().activeSelf());
    EXPECT_EQ(tip->gameObject().GetComponent<Text>()->alignment(), TextAnchor::MiddleCenter);
    // In reference units the stick spans 100 to 500 on both axes. Its knob has raycastTarget off,
    // so the hit goes to the stick.
    EXPECT_EQ(EventSystem::Of(scene()).TopHit({300, 300}), scene().Find("Hud/Stick"));
}

TEST_F(WidgetsTest, AnImagesMaterialReachesTheDrawListWithItsProperties) {
    nlohmann::json doc = nlohmann::json::parse(R"({
      "name": "Hud", "canvas": {"mode": "screen", "referenceResolution": [1920, 1080]},
      "children": [
        {"name": "Heart", "size": [300, 100], "image": {"color": "#30ff50",
         "material": {"shader": "UI/Heartbeat", "floats": {"_Speed": 1.5, "_Range": 0.6}, "colors": {"_Color": "#ff0000"}}}},
        {"name": "Plain", "size": [10, 10], "image": {}}]})");
    BuildUi(scene(), JsonNode(doc, "hud.json"), nullptr);
    Step();
    Image* heart = scene().Find("Hud/Heart")->GetComponent<Image>();
    ASSERT_NE(heart->material(), nullptr);
    EXPECT_EQ(heart->material()->shader(), "UI/Heartbeat");
    EXPECT_FLOAT_EQ(heart->material()->GetFloat("_Speed"), 1.5f);
    EXPECT_FLOAT_EQ(heart->material()->GetFloat("_Range"), 0.6f);
    EXPECT_EQ(heart->material()->GetColor("_Color").r, 1);
    EXPECT_EQ(scene().Find("Hud/Plain")->GetComponent<Image>()->material(), nullptr);

    // The renderer reads the live material: a change shows on the next frame.
    heart->material()->SetFloat("_Speed", 3);
    Canvas* hud = scene().Find("Hud")->GetComponent<Canvas>();
    const std::vector<DrawItem> items = hud->BuildDrawList();
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const DrawItem& d) { return d.object.Get() == &heart->gameObject(); });
    ASSERT_NE(it, items.end());
    // Compares pointers: the draw item refers to the image's own material and not to a copy, so
    // the speed set above shows up in it.
    ASSERT_EQ(it->material, heart->material().get());
    EXPECT_FLOAT_EQ(it->material->GetFloat("_Speed"), 3);
}

TEST_F(WidgetsTest, BuilderNamesTheWrongPlace) {
    // Each document holds one fault, and path is where the error must point, counted from the root
    // $. A slash in a name would clash with lookups such as Hud/Stick/Knob, where it separates the
    // levels.
    struct Case {
        const char* json;
        const char* path;
    };
    const Case cases[] = {
        {R"({"name": "A", "image": {"sprite": "no_such_sprite"}})", "$.image.sprite"},
        {R"({"name": "A", "children": [{"name": "B", "text": {"alignment": "left"}}]})",
         "$.children[0].text.alignment"},
        {R"({"name": "A", "slider": {"fill": "Missing"}})", "$.slider.fill"},
        {R"({"name": "A/B"})", "$.name"},
        {R"({"name": "A", "image": {"material": {"shader": "UI/Glow"}}})", "$.image.material.shader"},
        {R"({"name": "A", "image": {"material": {"shader": "UI/Heartbeat", "floats": {"_Speed": "fast"}}}})",
         "$.image.material.floats._Speed"},
        {R"({"name": "A", "image": {"material": {"shader": "UI/Blur", "colors": {"_Color": 3}}}})",
         "$.image.material.colors._Color"},
    };
    for (const Case& c : cases) {
        nlohmann::json doc = nlohmann::json::parse(c.json);
        try {
            BuildUi(scene(), JsonNode(doc, "hud.json"), nullptr);
            ADD_FAILURE() << c.json;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.path(), c.path) << e.what();
        }
    }
}

} // namespace
} // namespace ui_test
