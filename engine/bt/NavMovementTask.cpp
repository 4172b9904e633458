/*
 * Keeps a navigation agent in step with the task that uses it. OnStart finds the agent and hands
 * it the settings, which are not sent again until the next start. The helpers look the agent up on
 * each call and fall back to a plain default when it is gone.
 */
#include "engine/bt/NavMovementTask.h"

#include <limits>

namespace engine::bt {

void NavMovementTask::Bind(TaskBinder& b) {
    b.Field("speed", speed);
    b.Field("angularSpeed", angularSpeed);
    b.Field("arriveDistance", arriveDistance);
    b.Field("stopOnTaskEnd", stopOnTaskEnd);
    b.Field("updateRotation", updateRotation);
}

void NavMovementTask::OnStart() {
    // An agent set by a subclass or kept from an earlier run wins over this lookup.
    if (!mover()) SetMover(gameObject().GetComponent<IMover>());
    IMover* m = mover();
    if (!m) return;
    m->SetSpeed(speed.Value());
    m->SetAngularSpeed(angularSpeed.Value());
    m->SetUpdateRotation(updateRotation.Value());
    m->SetStopped(false);
}

void NavMovementTask::OnEnd() {
    if (stopOnTaskEnd.Value()) Stop();
}

// Unlike OnEnd, a reset ignores stopOnTaskEnd, so an agent left walking by a finished task halts
// too.
void NavMovementTask::OnReset() {
    Stop();
}

bool NavMovementTask::SetDestination(Vector3 target) {
    IMover* m = mover();
    if (!m) return false;
    m->SetStopped(false);
    return m->SetDestination(target);
}

bool NavMovementTask::HasArrived() const {
    IMover* m = mover();
    if (!m) return false;
    float remaining = m->pathPending() ? std::numeric_limits<float>::infinity() : m->remainingDistance();
    return remaining <= arriveDistance.Value();
}

Vector3 NavMovementTask::Velocity() const {
    IMover* m = mover();
    return m ? m->velocity() : Vector3{};
}

void NavMovementTask::Stop() {
    IMover* m = mover();
    if (!m) return;
    m->SetStopped(true);
    m->ResetPath();
}

} // namespace engine::bt
