#pragma once
// The event system: each frame, before any Update, it reads the touches of the input record and turns
// them into pointer events on the UI. Every finger is a pointer of its own.
//
// Per finger:
//   goes down  → pointer down on the topmost element under it (or its nearest parent with a handler).
//                That object takes the press; without a down handler the nearest click handler does.
//   moves      → pointer move on the element under it; once it has moved `dragThreshold` pixels from
//                where it went down, begin-drag on the nearest drag handler of the pressed element, then
//                a drag step every frame it moves. When the drag goes to another object than the press,
//                the press gets its pointer up at once and no click follows.
//   goes up    → pointer up on the pressed object; a click when the element under the finger now leads
//                to that same object; then, if dragging, a drop on the element under the finger,
//                before the end-drag on the dragged object.
//   cancelled  → pointer up and end-drag, without click or drop.
// A finger that goes down and up within one frame still presses and clicks.
//
// "The element under the finger" is the topmost UI element that takes hits; where there is none, the
// first object a registered hit source reports (objects in the world, seen through a camera). The UI
// always comes first, so a finger on a stick never reaches what lies behind it on screen.
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"

#include <map>
#include <vector>

namespace engine {

// Something besides the UI that a pointer can land on. A component implements it and registers with the
// event system while it is enabled; the event system asks it only where no UI element takes the pointer.
class IPointerHitSource {
public:
    virtual ~IPointerHitSource() = default;
    // The object under the screen point, or null.
    virtual GameObject* PointerHit(Vector2 screenPoint) = 0;
};

class EventSystem : public SceneService {
public:
    explicit EventSystem(Scene& scene) : scene_(scene) {}
    static EventSystem& Of(Scene& scene) { return scene.Service<EventSystem>(); }

    void BeginFrame(float dt) override;

    // Pixels a finger must travel before a drag begins.
    float dragThreshold = 10;

    // Enabled canvases, topmost first.
    std::vector<Canvas*> Canvases() const;
    // The enabled canvases of one render mode, topmost first, into `out` (cleared first). Screen-space
    // canvases all lie over world-space ones: Canvases() is the first list, then the second.
    void SortedCanvases(RenderMode mode, std::vector<Canvas*>& out) const;
    // The active canvases in the order they were registered, into `out` (cleared first): for a drawer
    // that orders them itself.
    void LiveCanvases(std::vector<Canvas*>& out) const;
    // Every element that takes hits under a screen point, topmost first, across all canvases.
    std::vector<UiHit> RaycastAll(Vector2 screenPoint) const;
    // The topmost one, or null.
    GameObject* TopHit(Vector2 screenPoint) const;
    bool IsPointerOverUi(Vector2 screenPoint) const { return TopHit(screenPoint) != nullptr; }
    // The topmost UI element, or else the first hit of the hit sources, in the order they registered.
    GameObject* PointerHit(Vector2 screenPoint) const;
    // The pointer of a finger that is down, or null.
    const PointerEventData* Pointer(int fingerId) const;

    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(Canvas& canvas);
    // `source` must implement IPointerHitSource; it is asked while it is active and enabled.
    void RegisterHitSource(Component& source);
    void UnregisterHitSource(Component& source);

private:
    void Press(PointerEventData& p);
    void Move(PointerEventData& p);
    void Release(PointerEventData& p, bool cancelled);

    Scene& scene_;
    std::vector<Ref<Canvas>> canvases_; // in the order they were enabled
    mutable std::vector<std::pair<size_t, Canvas*>> sorting_; // SortedCanvases's scratch, kept for its storage
    std::vector<Ref<Component>> hitSources_;
    std::map<int, PointerEventData> pointers_;
};

// The object, starting at `from` and going up its parents, whose components implement H; null when none.
template <class H> GameObject* FindEventHandler(GameObject* from) {
    for (GameObject* go = from; go; go = go->parentObject())
        for (const auto& c : go->components())
            if (c->isActiveAndEnabled() && ComponentCast<H>(c.get())) return go;
    return nullptr;
}

// Calls `call` on every live component of `target` that implements H. Returns whether any did.
template <class H, class F> bool ExecuteEvent(GameObject* target, F&& call) {
    if (!target) return false;
    std::vector<Ref<Component>> snapshot;
    for (const auto& c : target->components())
        if (ComponentCast<H>(c.get())) snapshot.emplace_back(c.get());
    bool any = false;
    for (const Ref<Component>& r : snapshot) {
        Component* c = r.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*ComponentCast<H>(c));
        any = true;
    }
    return any;
}

} // namespace engine
