// A screen canvas keeps its hit rectangles between touches. Every change that can move, show, hide or
// retarget an element must make it lay out again: after each change below, the kept answer must equal a fresh
// walk of the tree at every point of a grid over the screen.
#include "UiFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace ui_test {
namespace {

// The hits at a point, as names of object/graphic pairs, topmost first.
std::string Names(const std::vector<UiHit>& hits) {
    // An object or graphic whose Get() gives null prints as "?" instead of being dereferenced. A
    // pair ends in a space, so no hits give the empty string, and comparing two results compares
    // the order of the hits as well as their names.
    std::string out;
    for (const UiHit& h : hits) {
        const GameObject* g = h.graphic.Get() ? &h.graphic.Get()->gameObject() : nullptr;
        out += (h.object.Get() ? h.object.Get()->name() : "?") + "/" + (g ? g->name() : "?") + " ";
    }
    return out;
}

// Build makes the tree and Answers samples it, so Build has to run first: BoardCanvas dereferences
// `board`, which is null until then. The test of changes builds and destroys one such tree per
// case, while the fixture's own canvas stays in the scene.
class KeptHitsTest : public UiFixture {
protected:
    // A small tree on its own canvas: a panel with a canvas group holding two overlapping images, a text
    // that takes no hits, an element without a graphic, and a second group that stops hits over `blocked`.
    void Build() {
        // A root object with its own canvas, so destroying `board` removes the whole tree of a
        // round.
        board = &CreateUiObject(scene(), "Board", nullptr);
        board->AddComponent<Canvas>().SetSortingOrder(1);
        panel = &Box("Panel", {200, 100}, {900, 700}, board);
        group = &panel->gameObject().AddComponent<CanvasGroup>();
        // At 1920x1080 a canvas unit is one pixel, so on the screen A covers x 250 to 650 and y
        // 150 to 450, and B x 500 to 900 and y 300 to 600. They overlap over x 500 to 650 and y
        // 300 to 450, where a change of sibling order shows.
        a = &Box("A", {50, 50}, {400, 300}, &panel->gameObject());
        b = &Box("B", {300, 200}, {400, 300}, &panel->gameObject());
        // The last argument keeps Box from adding an Image, so the Text added next is the graphic
        // here, and Bare below is left with none until a case adds one.
        text = &Box("Text", {100, 450}, {300, 150}, &panel->gameObject(), false);
        text->gameObject().AddComponent<Text>();
        bare = &Box("Bare", {500, 500}, {300, 150}, &panel->gameObject(), false);
        blocked = &Box("Blocked", {1300, 100}, {300, 300}, board);
        blocker = &blocked->gameObject().AddComponent<CanvasGroup>();
        blocker->SetBlocksRaycasts(false);
        Step();
    }

    Canvas& BoardCanvas() { return *board->GetComponent<Canvas>(); }

    // The answers at every point of a grid over the widest screen used here: kept or from a fresh walk.
    std::vector<std::string> Answers(bool walking) {
        // Points are 40 pixels apart, 60 columns by 27 rows, and both modes visit them in the same
        // order, so the two vectors compare index by index. A change that affects only a strip
        // narrower than 40 pixels may fall between the points and go unnoticed.
        std::vector<std::string> out;
        for (float y = 5; y < 1080; y += 40)
            for (float x = 5; x < 2400; x += 40) {
                const Canvas& c = BoardCanvas();
                out.push_back(Names(walking ? c.RaycastByWalking({x, y}) : c.Raycast({x, y})));
            }
        return out;
    }

    // Pointers into the scene's tree, set again by each Build. They own nothing and must not be
    // used once the board, or the element they name, has been destroyed.
    GameObject* board = nullptr;
    RectTransform* panel = nullptr;
    CanvasGroup* group = nullptr;
    RectTransform* a = nullptr;
    RectTransform* b = nullptr;
    RectTransform* text = nullptr;
    RectTransform* bare = nullptr;
    RectTransform* blocked = nullptr;
    CanvasGroup* blocker = nullptr;
};

TEST_F(KeptHitsTest, EveryChangeOfTheLayoutIsSeenByTheNextTouch) {
    struct Case {
        const char* name;
        std::function<void()> change;
        // Needed where the change would do nothing to the tree as built. A mask on Panel cuts
        // nothing while A lies inside it, so that case first widens A to 1200 units: it then
        // reaches x 1450, past Panel's right edge at 1100. Cases that leave this out start from
        // the plain tree.
        std::function<void()> before = [] {}; // the state the change starts from
    };
    // The lambdas capture `this` and read `a`, `b` and the rest only when they run. That is why
    // the table can be filled before the first Build, while the pointers are still null, and why
    // each round works on its own new tree.
    const std::vector<Case> cases = {
        {"anchored position", [this] { a->SetAnchoredPosition({600, 20}); }},
        {"size", [this] { a->SetSizeDelta({100, 80}); }},
        {"anchors", [this] { b->SetAnchors({0, 0}, {1, 1}); }},
        {"anchor min", [this] { b->SetAnchorMin({0.5f, 0.5f}); }},
        {"anchor max", [this] { a->SetAnchorMax({1, 1}); }},
        {"pivot", [this] { a->SetPivot({1, 1}); }},
        {"offset min", [this] { b->SetOffsetMin({0, 0}); }},
        {"offset max", [this] { b->SetOffsetMax({900, 700}); }},
        {"surface position", [this] { a->SetPosition({1500, 800}); }},
        {"scale of an element", [this] { a->SetLocalScale({0.5f, 2, 1}); }},
        {"roll of a parent", [this] { panel->SetRoll(30); }},
        {"transform moved", [this] { panel->transform().SetLocalScale({1.5f, 1.5f, 1}); }},
        {"element hidden", [this] { a->gameObject().SetActive(false); }},
        {"graphic switched off", [this] { b->gameObject().GetComponent<Image>()->SetEnabled(false); }},
        {"graphic stops taking hits",
         [this] { a->gameObject().GetComponent<Image>()->SetRaycastTarget(false); }},
        {"text starts taking hits",
         [this] { text->gameObject().GetComponent<Text>()->SetRaycastTarget(true); }},
        {"group stops hits", [this] { group->SetBlocksRaycasts(false); }},
        {"blocking group lets hits through", [this] { blocker->SetBlocksRaycasts(true); }},
        {"blocking group switched off", [this] { blocker->SetEnabled(false); }},
        {"element destroyed", [this] { scene().Destroy(b->gameObject()); }},
        {"graphic destroyed and gone",
         [this] {
             // Here the step is part of the change, so the hits are asked for a frame after the
             // destruction. "element destroyed" asks straight after Destroy, with no step between.
             scene().Destroy(*a->gameObject().GetComponent<Image>());
             Step();
         }},
        {"element created",
         [this] { Box("New", {700, 0}, {200, 200}, &panel->gameObject()); }},
        {"graphic added", [this] { bare->gameObject().AddComponent<Image>(); }},
        {"reparented", [this] { b->transform().SetParent(&blocked->transform(), false); }},
        {"sibling order", [this] { a->transform().SetAsLastSibling(); }},
        {"sibling index", [this] { b->transform().SetSiblingIndex(0); }},
        {"mask added", [this] { panel->gameObject().AddComponent<RectMask>(); },
         [this] { a->SetSizeDelta({1200, 300}); }},
        {"nested canvas", [this] { b->gameObject().AddComponent<Canvas>(); }},
        {"screen size", [] { Input::SetScreenSize({1280, 720}); }},
        {"reference resolution", [this] { BoardCanvas().SetReferenceResolution({1280, 720}); }},
        {"match width or height", [this] { BoardCanvas().SetMatchWidthOrHeight(0); },
         [] { Input::SetScreenSize({2400, 1080}); }},
        {"canvas hidden", [this] { board->SetActive(false); }},
        {"group on the canvas stops hits",
         [this] { board->AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }},
        {"mask on the canvas", [this] { board->AddComponent<RectMask>(); },
         [this] { b->SetSizeDelta({2000, 300}); }},
        {"element under the canvas moved", [this] { panel->SetAnchoredPosition({300, 0}); }},
        {"element under the canvas destroyed", [this] { scene().Destroy(panel->gameObject()); }},
        {"elements under the canvas reordered", [this] { blocked->transform().SetAsFirstSibling(); },
         [this] {
             // Sibling order shows only where two elements that take hits overlap. Blocked must
             // therefore take hits and lie over Panel: at {800, 300} it covers x 800 to 1100 and y
             // 300 to 600, inside Panel, and moving it to first sibling swaps the two at a point
             // such as (1005, 405).
             blocker->SetBlocksRaycasts(true);
             blocked->SetAnchoredPosition({800, 300});
         }},
        {"element under the canvas reparented below another",
         [this] { blocked->transform().SetParent(&panel->transform(), false); },
         [this] { blocker->SetBlocksRaycasts(true); }},
        {"element shown again", [this] { a->gameObject().SetActive(true); },
         [this] { a->gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input is shared by all rounds and some cases resize the screen, so the size is put back
        // before the tree is built.
        Input::SetScreenSize({1920, 1080});
        Build();
        c.before();
        // Asking for the kept answers before the change gives the canvas something to keep;
        // without this call a missed invalidation could not show. The ASSERT ends the whole test
        // on a mismatch, since a wrong start makes the later comparison meaningless.
        const std::vector<std::string> before = Answers(false);
        ASSERT_EQ(before, Answers(true));
        c.change();
        // No step runs between the change and these answers unless the case makes one itself, so
        // the canvas has to notice the change within the same frame.
        const std::vector<std::string> after = Answers(true);
        EXPECT_NE(before, after) << "the change moves no hit, so it shows nothing";
        EXPECT_EQ(after, Answers(false));
        // The next round builds another "Board", so this one is hidden, destroyed and stepped away
        // first.
        board->SetActive(false);
        scene().Destroy(*board);
        Step();
    }
}

TEST_F(KeptHitsTest, TouchesOnAnUnchangedLayoutKeepTheirAnswer) {
    Build();
    const std::vector<std::string> first = Answers(false);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(first, Answers(false));
    EXPECT_EQ(first, Answers(true));
    // (600, 400) lies in the overlap of A and B; B is the later sibling and so comes first, with
    // their parent Panel last.
    EXPECT_EQ("B/B A/A Panel/Panel ", Names(BoardCanvas().Raycast({600, 400})));
    // The point is inside Blocked, and Panel ends at x 1100, so nothing else can answer here.
    EXPECT_EQ("", Names(BoardCanvas().Raycast({1400, 200}))) << "under the group that stops hits";
}

} // namespace
} // namespace ui_test
