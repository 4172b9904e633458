/*
 * While enabled, answers the event system's hit queries by turning a screen point into a camera
 * ray and casting it through the scene's physics world.
 */
#include "engine/pointer/WorldRaycaster.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace engine {

void WorldRaycaster::OnEnable() {
    EventSystem::Of(scene()).RegisterHitSource(*this);
}

void WorldRaycaster::OnDisable() {
    if (EventSystem* es = scene().FindService<EventSystem>()) es->UnregisterHitSource(*this);
}

GameObject* WorldRaycaster::PointerHit(Vector2 screenPoint) {
    if (eventMask == LayerMask::None()) return nullptr;
    const Camera* camera = Camera::Main();
    // The ray is cast in this component's own scene, so a main camera that belongs to another
    // scene cannot aim it.
    if (!camera || &camera->scene() != &scene()) return nullptr;
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    RaycastHit hit;
    // Trigger volumes reach past what the player sees of an object; only solid bodies take a tap.
    if (!scene().Service<PhysicsWorld>().Raycast(ray.origin, ray.direction, hit, camera->farClipPlane,
                                                 eventMask, QueryTriggers::Ignore))
        return nullptr;
    // The hit refers to its collider through a handle, which is checked before use.
    Collider* collider = hit.collider.Get();
    return collider ? &collider->gameObject() : nullptr;
}

} // namespace engine
