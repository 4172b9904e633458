/*
 * Checks the arithmetic that turns anchors, pivots, offsets, scale and roll into positions, and
 * the polygons that partly filled images are cut to. The layout tests change the screen or an
 * element of the fixture's canvas and read the result back at once, with no frame between, so the
 * values must follow from the current settings. The fill tests need no scene: they take a polygon
 * from an Image and judge it by its signed area and by points inside and outside it. The last test
 * covers the sprite registry, which is reached through static calls and outlives the test.
 */
#include "UiFixture.h"

#include "engine/assets/Json.h"
#include "engine/ui/Sprite.h"

#include <gtest/gtest.h>

using namespace engine;

namespace ui_test {
namespace {

class LayoutTest : public UiFixture {};

void ExpectNear(Vector2 a, Vector2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST_F(LayoutTest, ReferenceResolutionKeepsHeightOnLandscapeScreens) {
    struct Case {
        Vector2 screen;
        float scale;
        float width; // canvas units
    };
    // The scale is the screen height over 1080, and the width in units is the screen width over
    // that scale: 3200x1440 gives 1440 / 1080 = 4/3 and 3200 / (4/3) = 2400.
    const Case cases[] = {
        {{1920, 1080}, 1.0f, 1920},        {{1280, 720}, 2.0f / 3.0f, 1920},
        {{2340, 1080}, 1.0f, 2340},        // 19.5:9
        {{2520, 1080}, 1.0f, 2520},        // 21:9
        {{3200, 1440}, 4.0f / 3.0f, 2400}, // 20:9
    };
    // A stick anchored to the lower-right corner stays on screen, at the same distance from the corner.
    auto& stick = Box("Stick", {-300, 100}, {200, 200});
    // With both anchors in the lower-right corner and the pivot at its own lower left, the stick's
    // right edge is at -300 + 200 = -100 units from the screen's edge. Corners come in pixels, so
    // at 1280x720 the gap is 100 * 2/3, about 66.7.
    stick.SetAnchors({1, 0}, {1, 0});
    for (const Case& c : cases) {
        Input::SetScreenSize(c.screen);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas->size().x, c.width, 0.01f);
        EXPECT_NEAR(canvas->size().y, 1080, 0.01f);
        auto corners = stick.GetWorldCorners();
        EXPECT_NEAR(corners[2].x, c.screen.x - 100 * c.scale, 0.01f);
        EXPECT_NEAR(corners[0].y, 100 * c.scale, 0.01f);
    }
}

TEST_F(LayoutTest, MatchingWidthScalesByTheWidth) {
    // At 0 the width alone decides: 960 / 1920 = 0.5, and the height becomes 720 / 0.5 = 1440
    // units. Matching the height would give 2/3 instead.
    canvas->SetMatchWidthOrHeight(0);
    Input::SetScreenSize({960, 720});
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-5f);
    EXPECT_NEAR(canvas->size().y, 1440, 0.01f);
}

TEST_F(LayoutTest, AnchorsPivotAndSizePlaceAChild) {
    auto& panel = Box("Panel", {100, 100}, {400, 200});
    // Stretched with 10-unit margins.
    auto& inner = Box("Inner", {}, {}, &panel.gameObject());
    // Offsets count from the anchors, here the parent's opposite corners, so an inward margin is
    // positive for the minimum and negative for the maximum. Panel spans (100, 100) to (500, 300),
    // which leaves (110, 110) to (490, 290).
    inner.SetAnchors({0, 0}, {1, 1});
    inner.SetOffsetMin({10, 10});
    inner.SetOffsetMax({-10, -10});
    Rect r = inner.rect();
    EXPECT_FLOAT_EQ(r.width, 380);
    EXPECT_FLOAT_EQ(r.height, 180);
    auto c = inner.GetWorldCorners();
    ExpectNear({c[0].x, c[0].y}, {110, 110});
    ExpectNear({c[2].x, c[2].y}, {490, 290});

    // Centred pivot at the top edge's middle.
    auto& badge = Box("Badge", {0, -20}, {50, 40}, &panel.gameObject());
    // The anchor is the point (300, 300) on Panel's top edge, and the position is that of the
    // pivot, 20 below it. The rect is measured from the pivot, hence x = -0.5 * 50 = -25.
    badge.SetAnchors({0.5f, 1}, {0.5f, 1});
    badge.SetPivot({0.5f, 0.5f});
    ExpectNear(badge.position(), {300, 280});
    EXPECT_FLOAT_EQ(badge.rect().x, -25);
}

TEST_F(LayoutTest, SetPositionRoundTripsThroughScaleRollAndCanvasScale) {
    Input::SetScreenSize({1280, 720});
    auto& parent = Box("Parent", {300, 200}, {200, 200});
    parent.SetRoll(30);
    parent.SetLocalScale({1.5f, 1.5f, 1});
    auto& child = Box("Child", {10, 20}, {20, 20}, &parent.gameObject());
    child.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // To land on the given point, SetPosition has to undo the parent's roll and scale and the
    // canvas scale of 2/3. The child's pivot is its lower-left corner, and local coordinates start
    // at the pivot, so the same point maps back to (0, 0).
    child.SetPosition({640, 360});
    ExpectNear(child.position(), {640, 360});
    ExpectNear(child.SurfaceToLocal({640, 360}), {0, 0});
}

TEST_F(LayoutTest, PositiveRollTurnsCounterClockwise) {
    auto& bar = Box("Bar", {500, 500}, {100, 10});
    // The bar turns about the middle of its left edge, which stays at (500, 500). Its far end, 100
    // units away, goes to (500, 600); a clockwise turn would take it to (500, 400).
    bar.SetPivot({0, 0.5f});
    bar.SetRoll(90);
    auto c = bar.GetWorldCorners();
    // The bar's far end (its right edge) now points up.
    EXPECT_NEAR((c[2].x + c[3].x) / 2, 500, 1e-3f);
    EXPECT_NEAR((c[2].y + c[3].y) / 2, 600, 1e-3f);
    EXPECT_NEAR(bar.roll(), 90, 1e-3f);
}

TEST_F(LayoutTest, WorldSpaceCanvasPlacesCornersInTheWorld) {
    auto& root = CreateUiObject(scene(), "Label", nullptr);
    auto& wc = root.AddComponent<Canvas>();
    wc.SetRenderMode(RenderMode::WorldSpace);
    auto& rr = *root.GetComponent<RectTransform>();
    rr.SetSizeDelta({200, 100});
    root.transform().SetPosition({10, 2, 5});
    // 200x100 units at 0.01 make a label of 2 by 1 in the world, centred on the object: x from 9
    // to 11, y from 1.5 up, and z unchanged.
    root.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    auto c = rr.GetWorldCorners();
    EXPECT_NEAR(c[0].x, 9, 1e-4f);
    EXPECT_NEAR(c[0].y, 1.5f, 1e-4f);
    EXPECT_NEAR(c[2].x, 11, 1e-4f);
    EXPECT_NEAR(c[2].z, 5, 1e-4f);
}

// Sums the cross products of successive corners, with the modulo closing the polygon from the last
// corner to the first. An empty polygon gives 0. As the sign is kept, comparing with a positive
// area also checks the winding.
double Area(const std::vector<Vector2>& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector2& p = poly[i];
        const Vector2& q = poly[(i + 1) % poly.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2; // positive for counter-clockwise polygons
}

// Counts the edges crossed by a ray going right from `p`; an odd number means inside. The strict
// comparison on both ends skips horizontal edges, so the division never meets a zero, and counts a
// corner shared by two edges once. For an empty polygon the loop does not run and the result is
// false.
bool Inside(const std::vector<Vector2>& poly, Vector2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2 &a = poly[i], &b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

TEST(ImageFill, LinearFillsCoverTheirFraction) {
    Image img;
    img.SetType(ImageType::Filled);
    img.SetFillAmount(0.25f);
    const Rect r{0, 0, 200, 100};
    struct Case {
        FillMethod method;
        int origin;
        Vector2 in, out;
    };
    // Origin 0 fills from the left or the bottom, origin 1 from the opposite side. A quarter of
    // 200x100 is 5000; the limit lies at x 50 or 150 and at y 25 or 75, and each pair of points
    // straddles it.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {10, 50}, {60, 50}},
        {FillMethod::Horizontal, 1, {190, 50}, {140, 50}},
        {FillMethod::Vertical, 0, {100, 10}, {100, 30}},
        {FillMethod::Vertical, 1, {100, 90}, {100, 70}},
    };
    for (const Case& c : cases) {
        img.SetFillMethod(c.method);
        img.SetFillOrigin(c.origin);
        auto shape = img.FilledShape(r);
        EXPECT_NEAR(Area(shape), 5000, 1e-2);
        EXPECT_TRUE(Inside(shape, c.in));
        EXPECT_FALSE(Inside(shape, c.out));
    }
}

TEST(ImageFill, HalfTurnDialSweepsFromTheLeftOverTheTopClockwise) {
    Image img;
    img.SetType(ImageType::Filled);
    img.SetFillMethod(FillMethod::Radial180);
    img.SetFillOrigin(0);
    const Rect dial{0, 0, 200, 100}; // a half disc's box: centre at the bottom edge's middle
    img.SetFillAmount(0.5f);
    // Half of the sweep is 90 degrees, from the left to straight up, which is the left half of the
    // box: 100 * 100 = 10000. The shape is cut from the box and not from a disc, so a full fill
    // gives all 20000.
    auto half = img.FilledShape(dial);
    EXPECT_NEAR(Area(half), 10000, 1e-1);
    EXPECT_TRUE(Inside(half, {40, 50}));
    EXPECT_FALSE(Inside(half, {160, 50}));

    // A quarter of the sweep: up to 45 degrees past the left.
    img.SetFillAmount(0.25f);
    auto quarter = img.FilledShape(dial);
    // Seen from the centre (100, 0), (20, 40) is about 27 degrees past the left and (60, 90) about
    // 66, on either side of the 45 degree limit.
    EXPECT_TRUE(Inside(quarter, {20, 40}));
    EXPECT_FALSE(Inside(quarter, {60, 90}));

    img.SetFillAmount(1);
    EXPECT_NEAR(Area(img.FilledShape(dial)), 20000, 1e-1);
    img.SetFillAmount(0);
    EXPECT_TRUE(img.FilledShape(dial).empty());

    img.SetFillAmount(0.25f);
    // The sweep now starts at the right, so the mirrored point is the one covered.
    img.SetFillClockwise(false);
    auto fromRight = img.FilledShape(dial);
    EXPECT_TRUE(Inside(fromRight, {180, 40}));
    EXPECT_FALSE(Inside(fromRight, {20, 40}));
}

TEST(ImageFill, FillAmountIsKeptWithinZeroAndOne) {
    Image img;
    img.SetFillAmount(1.7f);
    EXPECT_EQ(img.fillAmount(), 1);
    img.SetFillAmount(-2);
    EXPECT_EQ(img.fillAmount(), 0);
}

TEST(Sprites, RegisteringANameAgainUpdatesTheSameSprite) {
    nlohmann::json doc =
        nlohmann::json::parse(R"({"sprites": {"test_gold": {"shape": "circle", "color": "#ffcc00",
        "glyph": "金"}}})");
    SpriteRegistry::Load(JsonNode(doc, "sprites.json"));
    const Sprite* gold = SpriteRegistry::Find("test_gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->shape, SpriteShape::Circle);
    EXPECT_EQ(gold->glyph, "金");
    // A copy, so the registered sprite stays as it is until Register. That call must write into
    // the existing entry, because pointers from Find, such as `gold`, are held across it.
    Sprite again = *gold;
    again.glyph = "G";
    EXPECT_EQ(&SpriteRegistry::Register(again), gold);
    EXPECT_EQ(gold->glyph, "G");

    nlohmann::json bad = nlohmann::json::parse(R"({"sprites": {"x": {"shape": "blob"}}})");
    try {
        SpriteRegistry::Load(JsonNode(bad, "sprites.json"));
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        // The error names the exact value by its path from the document's root. An exception of
        // another type is not caught here and fails the test.
        EXPECT_EQ(e.path(), "$.sprites.x.shape");
    }
}

} // namespace
} // namespace ui_test
