#pragma once
// A scroll view: a content rectangle moved inside a viewport (which should carry a RectMask). Dragging
// moves the content on the enabled axes, kept within its bounds. The vertical normalised position is 1
// with the content's top at the viewport's top and 0 with its bottom at the viewport's bottom.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<RectTransform> content;
    // The visible area; the scroll view's own rectangle when unset.
    Ref<RectTransform> viewport;
    EventHook<Vector2> onValueChanged;

    bool vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool on) { horizontal_ = on; }

    // 0..1; 1 when the content is no taller than the viewport and its top is at the viewport's top.
    float verticalNormalizedPosition() const;
    // Kept within 0..1; nothing moves when the content is no taller than the viewport.
    void SetVerticalNormalizedPosition(float n);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float n);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    struct Bounds {
        Rect view, content; // both in the viewport's local coordinates
    };
    bool GetBounds(Bounds& out) const;
    // Moves the content by `d` in viewport units.
    void MoveContent(Vector2 d);
    const RectTransform* View() const;

    bool vertical_ = true;
    bool horizontal_ = false;
};

} // namespace engine
