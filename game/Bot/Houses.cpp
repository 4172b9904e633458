#include "game/Bot/Houses.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/CanInteractive/Door.h"

#include <cmath>

namespace Quarn::Bot {
namespace {

using engine::Vector3;

// Metres from the door, on the house's front axis, of the points just outside and just inside it.
constexpr float kStepOut = 1.2f;
// Half the width of the lane straight through the doorway (a doorway is about 1.4 m wide, the leaf
// swings in along one side and the player is some 0.6 m across).
constexpr float kLane = 0.35f;

} // namespace

void Houses::Bind(engine::Scene& scene) {
    if (&scene == scene_) return;
    scene_ = &scene;
    houses_.clear();
    for (CanInteractive::Door* door : scene.FindObjectsOfType<CanInteractive::Door>(true)) {
        engine::Transform* frame = door->transform().parent();
        if (!frame) continue;
        for (const engine::BoxCollider* inside : frame->gameObject().GetComponents<engine::BoxCollider>()) {
            if (!inside->isTrigger()) continue;
            houses_.push_back({frame, door, inside->size().x / 2, inside->size().z / 2,
                               door->transform().localPosition().z});
            break;
        }
    }
}

const Houses::House* Houses::Around(Vector3 at) const {
    for (const House& h : houses_) {
        const engine::Transform* frame = h.frame.Get();
        if (!frame) continue;
        const Vector3 p = frame->InverseTransformPoint(at);
        if (std::abs(p.x) < h.halfWidth + 0.1f && std::abs(p.z) < h.halfDepth + 0.1f) return &h;
    }
    return nullptr;
}

Vector3 Houses::Way(Vector3 at, Vector3 goal, CanInteractive::Door** knock) const {
    if (knock) *knock = nullptr;
    const House* from = Around(at);
    const House* to = Around(goal);
    if (from == to) return goal;
    // Out of the house first, then into the next one.
    const House& h = from ? *from : *to;
    const engine::Transform& frame = *h.frame;
    CanInteractive::Door* door = h.door.Get();
    const Vector3 p = frame.InverseTransformPoint(at);
    const Vector3 front = frame.TransformPoint({0, 0, h.doorZ + kStepOut});
    const Vector3 inside = frame.TransformPoint({0, 0, h.doorZ - kStepOut});
    const bool inLane = std::abs(p.x) < kLane && p.z > h.doorZ - kStepOut - 0.2f && p.z < h.doorZ + kStepOut + 0.4f;
    if (door && !door->Open) {
        if (knock) *knock = door;
        return from ? inside : front;
    }
    if (from) return inLane ? front : inside;
    return inLane ? inside : front;
}

} // namespace Quarn::Bot
