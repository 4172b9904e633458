#pragma once
// Pointer events and the handler interfaces a component implements to receive them. A component takes
// an event by deriving from the interface; the event system delivers each event to the topmost element
// under the finger that takes hits, or, when that element has no handler for it, to the nearest parent
// that has one (every handler of that kind on the chosen object is called).
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {

struct PointerEventData {
    int pointerId = 0;                     // the finger id
    Vector2 position;                      // screen pixels
    Vector2 delta;                         // movement since the previous frame
    Vector2 pressPosition;                 // where the finger went down
    Ref<GameObject> pointerCurrentRaycast; // the topmost element under the finger now
    Ref<GameObject> pointerPressRaycast;   // the topmost element under the finger when it went down
    Ref<GameObject> pointerPress;          // the object that took the press (down, or else click handler)
    Ref<GameObject> pointerDrag;           // the object being dragged (its drag handler)
    bool dragging = false;
    bool eligibleForClick = false;
    bool used = false;

    void Use() { used = true; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerMoveHandler {
public:
    virtual ~IPointerMoveHandler() = default;
    virtual void OnPointerMove(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};

} // namespace engine
