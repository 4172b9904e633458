#pragma once
// Lets pointers land on objects in the world. Where no UI element takes a finger, the event system asks
// this component, which casts a ray from the main camera through the finger and reports the object of
// the first solid collider it meets on `eventMask`. The event system then gives that object (or its
// nearest parent with a handler) the pointer's down, up and click like any UI element.
//
// It lives apart from the UI so that the UI toolkit knows nothing of physics or cameras.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class WorldRaycaster : public Component, public IPointerHitSource {
public:
    // Layers whose colliders take pointers; nothing by default, so the ground never swallows a touch.
    LayerMask eventMask = LayerMask::None();

    GameObject* PointerHit(Vector2 screenPoint) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
