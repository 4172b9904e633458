/*
 * Drives an agent towards a place and tests how near an object is. Seek sends its destination at
 * start and again on every tick that ends in Running, so a moving target is followed.
 * WithinDistance compares two positions and answers in the same tick.
 */
#include "engine/bt/MovementTasks.h"

#include "engine/core/Transform.h"

namespace engine::bt {

void Seek::Bind(TaskBinder& b) {
    NavMovementTask::Bind(b);
    b.Field("target", target);
    b.Field("targetPosition", targetPosition);
    b.Field("once", once);
}

Vector3 Seek::Destination() const {
    GameObject* t = target.Value().Get();
    return t ? t->transform().position() : targetPosition.Value();
}

void Seek::OnStart() {
    NavMovementTask::OnStart();
    SetDestination(Destination());
}

TaskStatus Seek::OnUpdate() {
    // OnStart already sent the destination, so this only reports whether there is an agent.
    if (once) return mover() ? TaskStatus::Success : TaskStatus::Failure;
    if (HasArrived()) return TaskStatus::Success;
    SetDestination(Destination());
    return TaskStatus::Running;
}

void WithinDistance::Bind(TaskBinder& b) {
    b.Field("target", target);
    b.Field("distance", distance);
}

TaskStatus WithinDistance::OnUpdate() {
    GameObject* t = target.Value().Get();
    if (!t) return TaskStatus::Failure;
    float d = Vector3::Distance(t->transform().position(), transform().position());
    return d <= distance.Value() ? TaskStatus::Success : TaskStatus::Failure;
}

} // namespace engine::bt
