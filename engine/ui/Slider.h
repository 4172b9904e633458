#pragma once
// A horizontal slider from `minValue` to `maxValue`. Its fill rectangle stretches from the left edge of
// its parent to the value, its handle (if any) stands at the value. Pressing or dragging it sets the
// value from the finger's position over the fill's parent (or the slider's own rectangle) while it is
// interactable. Values are kept within the range (and whole with `wholeNumbers`).
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
public:
    EventHook<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float value() const { return value_; }
    // Clamps, updates the fill and handle, and raises onValueChanged when the value changed.
    void SetValue(float v);
    // Sets the value without raising onValueChanged.
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(minValue_ + (maxValue_ - minValue_) * n); }
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetRange(float min, float max);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    void Start() override { UpdateVisuals(); }

private:
    float Clamped(float v) const;
    void UpdateVisuals();
    void SetFromPointer(Vector2 screen);

    float minValue_ = 0, maxValue_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
    bool interactable_ = true;
};

} // namespace engine
