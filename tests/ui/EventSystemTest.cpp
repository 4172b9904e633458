#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace ui_test {
namespace {

// Points at the log of the running fixture and owns nothing. The handlers write through it without
// a check, so they may receive events only while a fixture is alive.
std::vector<std::string>* gLog = nullptr;

// Writes every pointer event it receives as "<name>:<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerMoveHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
public:
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnPointerMove(PointerEventData&) override { Note("move"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    // Keeps only the latest delta, so a test has to read it before the next move.
    void OnDrag(PointerEventData& e) override {
        Note("drag");
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    // pointerDrag is the object being dragged, while the receiver of the drop is the one under the
    // finger.
    void OnDrop(PointerEventData& e) override {
        Note("drop");
        dropped = e.pointerDrag.Get();
    }
    Vector2 lastDelta;
    // Meant for comparing with an object that the test still holds. It does not keep that object
    // alive.
    GameObject* dropped = nullptr;

private:
    void Note(const char* what) { gLog->push_back(gameObject().name() + ":" + what); }
};

// Takes only presses and clicks.
class Presser : public Component,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IPointerClickHandler {
public:
    // With no move or drag handlers here, those events pass on to the nearest parent that has
    // them, which the list test relies on.
    void OnPointerDown(PointerEventData&) override { gLog->push_back(gameObject().name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { gLog->push_back(gameObject().name() + ":up"); }
    void OnPointerClick(PointerEventData&) override { gLog->push_back(gameObject().name() + ":click"); }
};

// Stands in for a camera over the world: reports `target` right of x = 1000, nothing elsewhere.
class WorldStub : public Component, public IPointerHitSource {
public:
    GameObject* target = nullptr;
    GameObject* PointerHit(Vector2 p) override { return p.x >= 1000 ? target : nullptr; }

protected:
    // Registration follows the enabled state, so disabling the component is enough to take it out
    // of the search.
    void OnEnable() override { EventSystem::Of(scene()).RegisterHitSource(*this); }
    void OnDisable() override { EventSystem::Of(scene()).UnregisterHitSource(*this); }
};

class EventSystemTest : public UiFixture {
protected:
    // The constructor body runs after log_ has been built, and the destructor clears the pointer
    // before log_ goes. Fixtures derived from this one can therefore record from their own
    // constructors.
    EventSystemTest() { gLog = &log_; }
    ~EventSystemTest() override { gLog = nullptr; }

    // Box supplies the object with the Image that takes the hits. Tests reach that Image again
    // through the recorder that is returned.
    Recorder& Recorded(const std::string& name, Vector2 pos, Vector2 size, GameObject* parent = nullptr) {
        auto& r = Box(name, pos, size, parent);
        return r.gameObject().AddComponent<Recorder>();
    }
    void Tap(int finger, Vector2 p) {
        Down(finger, p);
        Up(finger, p);
    }
    std::vector<std::string> log_;
};

TEST_F(EventSystemTest, ATapPressesReleasesAndClicksTheTopmostElement) {
    Recorded("Back", {0, 0}, {500, 500});
    // Made second under the same parent, so it lies on top where the two overlap. The first tap is
    // in the overlap, the second only in Back.
    Recorded("Front", {100, 100}, {100, 100});
    Tap(0, {150, 150});
    EXPECT_EQ(log_, (std::vector<std::string>{"Front:down", "Front:up", "Front:click"}));
    log_.clear();
    Tap(0, {300, 300});
    EXPECT_EQ(log_, (std::vector<std::string>{"Back:down", "Back:up", "Back:click"}));
}

TEST_F(EventSystemTest, ElementsThatTakeNoHitsLetTheTouchThrough) {
    Recorded("Back", {0, 0}, {500, 500});
    auto& front = Recorded("Front", {100, 100}, {100, 100});
    front.GetComponent<Image>()->SetRaycastTarget(false);
    Tap(0, {150, 150});
    EXPECT_EQ(log_.front(), "Back:down");

    // A canvas group that blocks no hits does the same for its whole subtree.
    log_.clear();
    // Hits are switched back on first, so that only the canvas group can be what lets the next tap
    // through.
    front.GetComponent<Image>()->SetRaycastTarget(true);
    front.gameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    Tap(0, {150, 150});
    EXPECT_EQ(log_.front(), "Back:down");
}

TEST_F(EventSystemTest, EventsGoToTheNearestParentWithAHandler) {
    auto& stick = Box("Stick", {0, 0}, {400, 400});
    stick.gameObject().AddComponent<Presser>();
    Box("Knob", {150, 150}, {100, 100}, &stick.gameObject()); // an image without handlers
    // The touch meets Knob, which handles nothing, so all three events climb to Stick.
    Tap(0, {200, 200});
    EXPECT_EQ(log_, (std::vector<std::string>{"Stick:down", "Stick:up", "Stick:click"}));
}

TEST_F(EventSystemTest, ReleasingElsewhereGivesUpButNoClick) {
    Box("A", {0, 0}, {100, 100}).gameObject().AddComponent<Presser>();
    Box("B", {300, 0}, {100, 100}).gameObject().AddComponent<Presser>();
    Down(0, {50, 50});
    // The up goes to A, which took the press, and not to B under the finger. A click needs press
    // and release on the same receiver, so neither gets one.
    Up(0, {350, 50});
    EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:up"}));
}

TEST_F(EventSystemTest, ADragBeginsPastTheThresholdAndDropsBeforeItEnds) {
    auto& card = Recorded("Card", {0, 0}, {100, 100});
    auto& slot = Recorded("Slot", {300, 0}, {100, 100});
    Down(0, {50, 50});
    MoveTo(0, {55, 50}); // 5 px: not yet a drag
    EXPECT_EQ(log_, (std::vector<std::string>{"Card:down", "Card:move"}));
    log_.clear();
    // Now 20 px from the press, past the threshold. The move comes first, then the begin, then the
    // first drag.
    MoveTo(0, {70, 50});
    EXPECT_EQ(log_, (std::vector<std::string>{"Card:move", "Card:begin", "Card:drag"}));
    // The delta is the step since the last move, 70 - 55, and not the 20 px since the press.
    EXPECT_EQ(card.lastDelta, Vector2(15, 0));
    log_.clear();
    // The dragged card stops taking hits so the slot underneath gets the drop.
    card.GetComponent<Image>()->SetRaycastTarget(false);
    MoveTo(0, {350, 50});
    Up(0, {350, 50});
    // Moves go to whatever is under the finger, drags stay with the card. On release the card gets
    // its up, the slot its drop and only then the card its end, so the dragged object is still
    // known when the drop arrives. The card gets no click, as it is no longer under the finger.
    EXPECT_EQ(log_, (std::vector<std::string>{"Slot:move", "Card:drag", "Card:up", "Slot:drop", "Card:end"}));
    EXPECT_EQ(slot.dropped, &card.gameObject());
}

TEST_F(EventSystemTest, ADragOfAnotherObjectCancelsThePressAndItsClick) {
    auto& list = Box("List", {0, 0}, {400, 400});
    list.gameObject().AddComponent<Recorder>();
    // Item takes the press but has no drag handlers, so a drag that begins on it belongs to List,
    // as when a list is scrolled by one of its rows.
    auto& item = Box("Item", {0, 0}, {400, 100}, &list.gameObject());
    item.gameObject().AddComponent<Presser>();
    Down(0, {50, 50});
    MoveTo(0, {50, 80});
    MoveTo(0, {50, 60});
    Up(0, {50, 60});
    // Item is given its up as soon as List begins to drag, and nothing more when the finger lifts,
    // so scrolling never presses a row. List lies under the finger at the release and so receives
    // the drop of its own drag.
    EXPECT_EQ(log_, (std::vector<std::string>{"Item:down", "List:move", "List:begin", "Item:up", "List:drag",
                                              "List:move", "List:drag", "List:drop", "List:end"}));
}

TEST_F(EventSystemTest, FingersArePointersOfTheirOwn) {
    Recorded("Left", {0, 0}, {500, 500});
    Recorded("Right", {1000, 0}, {500, 500});
    Down(0, {100, 100});
    Down(1, {1100, 100});
    Up(0, {100, 100});
    // Finger 1 moves 20 px and starts a drag, although finger 0 has just lifted. Right is both
    // pressed and dragged and the finger lifts over it, so unlike the list's item it still gets
    // its click.
    MoveTo(1, {1120, 100});
    Up(1, {1120, 100});
    EXPECT_EQ(log_, (std::vector<std::string>{"Left:down", "Right:down", "Left:up", "Left:click",
                                              "Right:move", "Right:begin", "Right:drag", "Right:up",
                                              "Right:click", "Right:drop", "Right:end"}));
}

TEST_F(EventSystemTest, DownAndUpWithinOneFrameStillClick) {
    Recorded("Button", {0, 0}, {100, 100});
    // Both changes are in the input record before the frame is handled, and by then the finger is
    // no longer down. Looking only at which fingers are held would miss the tap.
    Frame([] {
        Input::TouchDown(3, {50, 50});
        Input::TouchUp(3, {50, 50});
    });
    EXPECT_EQ(log_, (std::vector<std::string>{"Button:down", "Button:up", "Button:click"}));
}

TEST_F(EventSystemTest, HigherSortingOrderAndLaterSiblingsAreOnTop) {
    Recorded("Under", {0, 0}, {100, 100});
    auto& top = CreateUiObject(scene(), "Top", nullptr);
    // The order puts this canvas above the fixture's, so Over hides Under although both cover the
    // same area.
    top.AddComponent<Canvas>().SetSortingOrder(5);
    auto& r = Box("Over", {0, 0}, {100, 100}, &top);
    r.gameObject().AddComponent<Recorder>();
    Step();
    auto& es = EventSystem::Of(scene());
    ASSERT_EQ(es.Canvases().size(), 2u);
    EXPECT_EQ(es.Canvases().front(), top.GetComponent<Canvas>());
    // The null entry shows that LiveCanvases replaces what the vector held: the size below is 2
    // and not 3.
    std::vector<Canvas*> live{nullptr};
    es.LiveCanvases(live);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live.back(), top.GetComponent<Canvas>()) << "in the order they were registered";
    Tap(0, {50, 50});
    EXPECT_EQ(log_.front(), "Over:down");
    // RaycastAll gives each element under the point, not just the topmost.
    EXPECT_EQ(es.RaycastAll({50, 50}).size(), 2u);

    log_.clear();
    top.SetActive(false);
    // No frame has run since the object was switched off, so the list must follow the change at
    // once.
    es.LiveCanvases(live);
    EXPECT_EQ(live.size(), 1u);
    Tap(0, {50, 50});
    EXPECT_EQ(log_.front(), "Under:down");
}

TEST_F(EventSystemTest, MasksClipHitsToTheirRectangle) {
    auto& view = Box("View", {0, 0}, {100, 100});
    view.gameObject().AddComponent<RectMask>();
    // Without this the view's own image could take a tap, and the checks would say nothing about
    // the row.
    view.GetComponent<Image>()->SetRaycastTarget(false);
    Recorded("Row", {0, 50}, {100, 200}, &view.gameObject()); // reaches above the view
    // The row spans y from 50 to 250 and the view only 0 to 100. At 150 the finger is on the row
    // but outside the mask, while 80 is inside both.
    Tap(0, {50, 150});
    EXPECT_TRUE(log_.empty());
    Tap(0, {50, 80});
    EXPECT_EQ(log_.front(), "Row:down");
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhileInteractable) {
    auto& r = Box("Button", {0, 0}, {100, 100});
    auto& button = r.gameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Tap(0, {50, 50});
    EXPECT_EQ(clicks, 1);
    // Three ways to stop a button follow: its own flag, its enabled state and a canvas group. The
    // first two are undone before the next is tried, so each has to block the click by itself, and
    // the count stays at 1.
    button.SetInteractable(false);
    Tap(0, {50, 50});
    button.SetInteractable(true);
    button.SetEnabled(false);
    Tap(0, {50, 50});
    button.SetEnabled(true);
    r.gameObject().AddComponent<CanvasGroup>().SetInteractable(false);
    Tap(0, {50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AResetRecordCancelsHeldFingers) {
    auto& card = Recorded("Card", {0, 0}, {100, 100});
    (void)card;
    Down(0, {50, 50});
    MoveTo(0, {80, 50});
    log_.clear();
    // The reset wipes the record without sending a touch-up, so the event system has to notice on
    // the next step that a held finger is gone.
    Input::Reset();
    Input::SetScreenSize({1920, 1080});
    Step();
    // The press and the drag are both closed, so the card is not left stuck, but a cancelled
    // finger gives neither a click nor a drop.
    EXPECT_EQ(log_, (std::vector<std::string>{"Card:up", "Card:end"}));
    EXPECT_EQ(EventSystem::Of(scene()).Pointer(0), nullptr);
}

TEST_F(EventSystemTest, WorldSpaceCanvasesTakeHitsThroughTheProjection) {
    auto& root = CreateUiObject(scene(), "Repair", nullptr);
    root.AddComponent<Canvas>().SetRenderMode(RenderMode::WorldSpace);
    // Sizes here are in world units: 2 by 2 around x = 10 covers 9 to 11, which the projection
    // below maps to pixels 900 to 1100.
    root.GetComponent<RectTransform>()->SetSizeDelta({2, 2});
    root.AddComponent<Image>();
    root.AddComponent<Recorder>();
    root.transform().SetPosition({10, 0, 0});
    Step();
    Tap(0, {1000, 500});
    EXPECT_TRUE(log_.empty()); // no projection: no hits
    // A camera looking down -Z at 100 pixels per metre, world origin at screen (0, 500).
    Canvas::SetWorldToScreen([](Vector3 w) {
        return std::optional<Vector2>(Vector2{w.x * 100, 500 + w.y * 100});
    });
    Tap(0, {1000, 500});
    // Beyond the canvas's right edge at 1100, so it adds nothing to the log.
    Tap(0, {1200, 500});
    // The projection is static and shared by all canvases, so it is cleared here to keep it out of
    // other tests.
    Canvas::SetWorldToScreen(nullptr);
    EXPECT_EQ(log_, (std::vector<std::string>{"Repair:down", "Repair:up", "Repair:click"}));
}

// Screen canvases lie over world ones whatever their sorting orders; higher orders on top, and among
// equals the one enabled later; disabled canvases are left out. Hits follow the same order.
TEST_F(EventSystemTest, CanvasesStackScreenOverWorldThenBySortingOrderThenByEnabling) {
    struct Made {
        const char* name;
        RenderMode mode;
        int order;
        bool enabled;
    };
    // Created in this order, so position in the list decides between equals: screenB comes before
    // screenA, both of order 2, and worldLow2 before worldLow, both of order 0.
    const std::vector<Made> made = {
        {"worldLow", RenderMode::WorldSpace, 0, true},   {"screenLow", RenderMode::ScreenSpace, -3, true},
        {"worldHigh", RenderMode::WorldSpace, 9, true},  {"screenA", RenderMode::ScreenSpace, 2, true},
        {"off", RenderMode::ScreenSpace, 50, false},     {"screenB", RenderMode::ScreenSpace, 2, true},
        {"worldLow2", RenderMode::WorldSpace, 0, true},
    };
    // The fixture's own canvas is in the scene too and has to be named for the comparison.
    std::map<Canvas*, std::string> names{{canvas, "fixture"}};
    for (const Made& m : made) {
        auto& go = CreateUiObject(scene(), m.name, nullptr);
        // Within the loop this hides the fixture's member of the same name, which the map above
        // has already used.
        auto& canvas = go.AddComponent<Canvas>();
        canvas.SetRenderMode(m.mode);
        canvas.SetSortingOrder(m.order);
        canvas.SetEnabled(m.enabled);
        names[&canvas] = m.name;
    }
    Step();
    std::vector<std::string> order;
    for (Canvas* c : EventSystem::Of(scene()).Canvases()) order.push_back(names[c]);
    // "off" has the highest order, 50, but is disabled and so missing. worldHigh has 9 and still
    // comes after screenLow with -3, since the kind of canvas is compared before the order.
    EXPECT_EQ(order, (std::vector<std::string>{"screenB", "screenA", "fixture", "screenLow", "worldHigh",
                                               "worldLow2", "worldLow"}));

    // A world canvas takes the hit only where no screen canvas does.
    auto& label = CreateUiObject(scene(), "Label", nullptr);
    label.AddComponent<Canvas>().SetRenderMode(RenderMode::WorldSpace);
    // Centred on the world origin, the label covers -10 to 10 on both axes under the projection
    // below. It shares the point (5, 5) with Button and has (-5, -5) to itself.
    label.GetComponent<RectTransform>()->SetSizeDelta({20, 20});
    label.AddComponent<Image>();
    label.AddComponent<Recorder>();
    Recorded("Button", {0, 0}, {100, 100});
    Step();
    Canvas::SetWorldToScreen([](Vector3 w) { return std::optional<Vector2>(Vector2{w.x, w.y}); });
    Tap(0, {5, 5});
    Tap(0, {-5, -5});
    Canvas::SetWorldToScreen(nullptr);
    EXPECT_EQ(log_, (std::vector<std::string>{"Button:down", "Button:up", "Button:click", "Label:down",
                                              "Label:up", "Label:click"}));
}

// Adds a creature and a hit source to the scene, so that a finger right of x = 1000 meets the
// world unless some UI element is in the way.
class WorldFallback : public EventSystemTest {
protected:
    WorldFallback() {
        // A creature: the handler on its root, the collider the ray meets on a child.
        Create("Creature").AddComponent<Presser>();
        body = &Create("Body", &scene().Find("Creature")->transform());
        // Adding the component enables it, which registers it with the event system. The target
        // can be set afterwards, because it is read only when a pointer asks.
        world = &Create("Camera").AddComponent<WorldStub>();
        world->target = body;
        Step();
    }
    GameObject* body = nullptr;
    WorldStub* world = nullptr;
};

TEST_F(WorldFallback, WhereNoElementTakesTheFingerTheWorldDoes) {
    Tap(0, {1500, 500});
    EXPECT_EQ(log_, (std::vector<std::string>{"Creature:down", "Creature:up", "Creature:click"}));
    // A hit in the world does not count as being over the UI, even though the finger was taken.
    EXPECT_FALSE(EventSystem::Of(scene()).IsPointerOverUi({1500, 500}));

    // Left of x = 1000 the world has nothing: the tap goes nowhere.
    log_.clear();
    Tap(0, {500, 500});
    EXPECT_TRUE(log_.empty());
}

TEST_F(WorldFallback, TheUiOverTheWorldTakesTheFingerFirst) {
    // Even an element without handlers keeps the finger from the world behind it.
    Box("Strip", {1400, 400}, {200, 200});
    // Stick has handlers and Strip has none. Both lie right of x = 1000, where the stub would
    // otherwise report the creature.
    Recorded("Stick", {1100, 100}, {200, 200});
    Tap(0, {1500, 500});
    EXPECT_TRUE(log_.empty());
    Tap(0, {1200, 200});
    EXPECT_EQ(log_, (std::vector<std::string>{"Stick:down", "Stick:up", "Stick:click"}));
}

TEST_F(WorldFallback, ADragFromTheUiOrOffTheCreatureClicksNothing) {
    Box("Stick", {1100, 100}, {200, 200}).gameObject().AddComponent<Presser>();
    Down(0, {1200, 200});
    // Ends over the creature, but the press belongs to Stick. The creature receives nothing, and
    // Stick gets its up without a click.
    MoveTo(0, {1500, 500});
    Up(0, {1500, 500});
    EXPECT_EQ(log_, (std::vector<std::string>{"Stick:down", "Stick:up"}));

    log_.clear();
    Down(0, {1500, 500});
    // The other way round: the press was on the creature, and the finger lifts where the world
    // reports nothing, so there is again no click.
    MoveTo(0, {500, 500});
    Up(0, {500, 500});
    EXPECT_EQ(log_, (std::vector<std::string>{"Creature:down", "Creature:up"}));
}

TEST_F(WorldFallback, ADisabledSourceIsNotAsked) {
    // Switching it off unregisters the source, and switching it on below registers it again, after
    // which the same tap reaches the creature.
    world->SetEnabled(false);
    Tap(0, {1500, 500});
    EXPECT_TRUE(log_.empty());
    world->SetEnabled(true);
    Tap(0, {1500, 500});
    EXPECT_EQ(log_.back(), "Creature:click");
}

} // namespace
} // namespace ui_test
