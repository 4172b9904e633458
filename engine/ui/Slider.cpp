/*
 * Turns a pointer position into a value and the value into anchors for the fill and handle. Each
 * change of value goes through SetValueWithoutNotify, which clamps it and refreshes the visuals;
 * SetValue adds the event on top.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/CanvasGroup.h"

#include <cmath>

namespace engine {

float Slider::Clamped(float v) const {
    // NaN compares false with both bounds, so it is replaced by the minimum before clamping.
    if (std::isnan(v)) v = minValue_;
    v = Mathf::Clamp(v, minValue_, maxValue_);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamped(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (maxValue_ == minValue_) return 0;
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::SetRange(float min, float max) {
    minValue_ = min;
    maxValue_ = max < min ? min : max;
    // Setting the same value again fits it to the new range and redraws, since the fill fraction
    // changes even when the value does not.
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    SetValue(value_);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    if (RectTransform* f = fillRect.Get()) {
        f->SetAnchors({0, f->anchorMin().y}, {n, f->anchorMax().y});
        // With no extra width, the anchors alone set the fill's width: 0.25 under a parent 200
        // wide gives 50.
        f->SetSizeDelta({0, f->sizeDelta().y});
        f->SetAnchoredPosition({0, f->anchoredPosition().y});
    }
    if (RectTransform* h = handleRect.Get()) {
        h->SetAnchors({n, h->anchorMin().y}, {n, h->anchorMax().y});
        h->SetAnchoredPosition({0, h->anchoredPosition().y});
    }
}

void Slider::SetFromPointer(Vector2 screen) {
    if (!interactable_ || !CanvasGroup::AllowsInteraction(gameObject())) return;
    const RectTransform* area = nullptr;
    // The fill's anchors are fractions of its parent, so measuring there puts the fill's edge
    // under the pointer. With a left edge of -100 and a width of 200, a local x of 50 gives 0.75.
    if (RectTransform* f = fillRect.Get()) area = f->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    RectLayout l = area->Layout();
    if (l.rect.width <= 0) return;
    Vector2 local = l.toSurface.Inverse().Apply(screen);
    SetNormalizedValue(Mathf::Clamp01((local.x - l.rect.x) / l.rect.width));
}

void Slider::OnPointerDown(PointerEventData& e) {
    SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    SetFromPointer(e.position);
}

} // namespace engine
