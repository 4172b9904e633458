/*
 * Turns the frame's touches into pointer events: BeginFrame keeps one PointerEventData per finger
 * in pointers_ and takes it through Press, Move and Release. These three ask PointerHit what lies
 * under the finger, UI canvases before registered hit sources, then climb from that object to the
 * nearest parent with a matching handler. Press remembers the press and drag objects in the event
 * data, so later drag steps go to the same object wherever the finger has wandered.
 */
#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

void EventSystem::RegisterCanvas(Canvas& canvas) {
    // Removing first keeps one entry per canvas and moves a canvas that registers again to the
    // end, which puts it on top among equal sorting orders.
    UnregisterCanvas(canvas);
    canvases_.emplace_back(&canvas);
}

void EventSystem::UnregisterCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.Get() == &canvas; });
}

void EventSystem::RegisterHitSource(Component& source) {
    UnregisterHitSource(source);
    hitSources_.emplace_back(&source);
}

void EventSystem::UnregisterHitSource(Component& source) {
    std::erase_if(hitSources_, [&](const Ref<Component>& r) { return !r || r.Get() == &source; });
}

void EventSystem::SortedCanvases(RenderMode mode, std::vector<Canvas*>& out) const {
    std::vector<std::pair<size_t, Canvas*>>& live = sorting_;
    live.clear();
    for (size_t i = 0; i < canvases_.size(); ++i)
        if (Canvas* c = canvases_[i].Get(); c && c->isActiveAndEnabled() && c->renderMode() == mode)
            live.emplace_back(i, c);
    // Higher sorting orders on top; among equals, the one enabled later.
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder() != b.second->sortingOrder())
            return a.second->sortingOrder() > b.second->sortingOrder();
        // The index decides ties because std::sort does not keep equal elements in order. Canvases
        // with orders 0, 5, 0, registered in that sequence, come out as second, third, first.
        return a.first > b.first;
    });
    out.clear();
    for (const auto& [i, c] : live)
        out.push_back(c);
}

std::vector<Canvas*> EventSystem::Canvases() const {
    std::vector<Canvas*> out, world;
    SortedCanvases(RenderMode::ScreenSpace, out);
    SortedCanvases(RenderMode::WorldSpace, world);
    // Appending by mode puts a world-space canvas with order 100 behind a screen-space one with
    // order 0.
    out.insert(out.end(), world.begin(), world.end());
    return out;
}

void EventSystem::LiveCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (const Ref<Canvas>& r : canvases_)
        if (Canvas* c = r.Get(); c && c->isActiveAndEnabled()) out.push_back(c);
}

std::vector<UiHit> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<UiHit> out;
    for (Canvas* c : Canvases()) {
        auto hits = c->Raycast(screenPoint);
        out.insert(out.end(), hits.begin(), hits.end());
    }
    return out;
}

GameObject* EventSystem::TopHit(Vector2 screenPoint) const {
    // The world-space canvases (a label over every creature) are only sorted when no screen canvas
    // takes the hit.
    std::vector<Canvas*> canvases;
    for (RenderMode mode : {RenderMode::ScreenSpace, RenderMode::WorldSpace}) {
        SortedCanvases(mode, canvases);
        for (Canvas* c : canvases) {
            auto hits = c->Raycast(screenPoint);
            if (!hits.empty()) return hits.front().object.Get();
        }
    }
    return nullptr;
}

GameObject* EventSystem::PointerHit(Vector2 screenPoint) const {
    if (GameObject* ui = TopHit(screenPoint)) return ui;
    // A hit source may disable or destroy things while it looks: go over a snapshot.
    const std::vector<Ref<Component>> sources = hitSources_;
    for (const Ref<Component>& r : sources) {
        Component* c = r.Get();
        auto* source = ComponentCast<IPointerHitSource>(c);
        if (!source || !c->isActiveAndEnabled()) continue;
        if (GameObject* hit = source->PointerHit(screenPoint)) return hit;
    }
    return nullptr;
}

const PointerEventData* EventSystem::Pointer(int fingerId) const {
    auto it = pointers_.find(fingerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::BeginFrame(float) {
    const std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        auto it = pointers_.find(t.fingerId);
        // A finger not yet in the map counts as newly down even without a Began phase, so a
        // pointer is pressed before it moves or ends. A Began for a finger still in the map
        // cancels the old press first.
        if (t.phase == TouchPhase::Began || it == pointers_.end()) {
            if (it != pointers_.end()) {
                Release(it->second, true);
                pointers_.erase(it);
            }
            PointerEventData p;
            p.pointerId = t.fingerId;
            p.position = p.pressPosition = t.position;
            // The pointer is stored only after Press returns, so Pointer() gives null for this
            // finger inside its down handlers.
            Press(p);
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                Release(p, t.phase == TouchPhase::Canceled);
            else
                pointers_[t.fingerId] = p;
            continue;
        }
        PointerEventData& p = it->second;
        p.position = t.position;
        p.delta = t.deltaPosition;
        if (p.delta != Vector2::Zero()) Move(p);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // The copy outlives the erase, so Pointer() already gives null for this finger while
            // the release handlers run.
            PointerEventData released = p;
            pointers_.erase(it);
            Release(released, t.phase == TouchPhase::Canceled);
        }
    }
    // Fingers that vanished from the record without ending (the record was reset) are cancelled.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [&](const Touch& t) { return t.fingerId == it->first; });
        if (present) {
            ++it;
            continue;
        }
        PointerEventData released = it->second;
        it = pointers_.erase(it);
        Release(released, true);
    }
}

void EventSystem::Press(PointerEventData& p) {
    p.delta = {};
    GameObject* top = PointerHit(p.position);
    p.pointerCurrentRaycast = top;
    p.pointerPressRaycast = top;
    p.eligibleForClick = true;
    p.dragging = false;
    GameObject* down = FindEventHandler<IPointerDownHandler>(top);
    // An object with only a click handler takes the press too, so Release can match it, but it
    // gets no down event.
    p.pointerPress = down ? down : FindEventHandler<IPointerClickHandler>(top);
    p.pointerDrag = FindEventHandler<IDragHandler>(top);
    ExecuteEvent<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
}

void EventSystem::Move(PointerEventData& p) {
    GameObject* top = PointerHit(p.position);
    p.pointerCurrentRaycast = top;
    ExecuteEvent<IPointerMoveHandler>(FindEventHandler<IPointerMoveHandler>(top),
                                      [&](IPointerMoveHandler& h) { h.OnPointerMove(p); });
    GameObject* drag = p.pointerDrag.Get();
    if (!drag) return;
    // Distance is measured from the press point, not per frame. With a threshold of 10 and a press
    // at (100, 100), reaching (104, 103) is 5 away and does nothing, while (106, 108) is exactly
    // 10 and begins the drag.
    if (!p.dragging && Vector2::Distance(p.position, p.pressPosition) >= dragThreshold) {
        p.dragging = true;
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
        // An object that is both pressed and dragged keeps its press, so it can still be clicked
        // when the drag ends over it.
        if (p.pointerPress != p.pointerDrag) {
            ExecuteEvent<IPointerUpHandler>(p.pointerPress.Get(),
                                            [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
            p.eligibleForClick = false;
            p.pointerPress = nullptr;
        }
    }
    // The target is read again through its Ref because OnBeginDrag may have destroyed it. The
    // frame that begins the drag also delivers its first drag step.
    if (p.dragging) ExecuteEvent<IDragHandler>(p.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(p); });
}

void EventSystem::Release(PointerEventData& p, bool cancelled) {
    GameObject* top = PointerHit(p.position);
    p.pointerCurrentRaycast = top;
    GameObject* press = p.pointerPress.Get();
    ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    // The climb from the current hit must end at the pressed object: sliding between two plain
    // children of one button still clicks, sliding to another button does not.
    if (!cancelled && press && p.eligibleForClick && FindEventHandler<IPointerClickHandler>(top) == press)
        ExecuteEvent<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
    if (p.dragging) {
        if (!cancelled)
            ExecuteEvent<IDropHandler>(FindEventHandler<IDropHandler>(top),
                                       [&](IDropHandler& h) { h.OnDrop(p); });
        ExecuteEvent<IEndDragHandler>(p.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(p); });
    }
    p.dragging = false;
    p.eligibleForClick = false;
}

} // namespace engine
