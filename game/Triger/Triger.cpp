/*
 * Sets up the trigger sphere and passes on only contacts whose object carries TagName. Derived
 * classes override Entered and Left, so they need not check the tag themselves.
 */
#include "game/Triger/Triger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Quarn::Triger {

void Triger::Start() {
    if (!sphereCollider) sphereCollider = GetComponent<engine::SphereCollider>();
    if (engine::SphereCollider* sphere = sphereCollider.Get()) {
        sphere->SetIsTrigger(true);
        sphere->SetRadius(TrigerRadius);
    }
}

void Triger::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().tag() == TagName) Entered(other);
}

void Triger::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().tag() == TagName) Left(other);
}

} // namespace Quarn::Triger
