/*
 * The agent keeps its own settings, while its path and motion state live in a slot reached through
 * the NavWorld it is registered with. Enabling registers it and disabling unregisters it, so
 * Slot() tells the methods whether there is live state to use. Setters store the value in the
 * agent first and copy it to the slot if there is one, so they also work while unregistered. No
 * method here assigns world_; that is left to NavWorld, a friend of the class.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace engine {

// An agent destroyed while world_ is still set leaves the world here, before its memory goes.
NavAgent::~NavAgent() {
    if (world_) world_->Unregister(*this);
}

NavAgentSlot* NavAgent::Slot() const {
    return world_ ? &world_->SlotOf(*this) : nullptr;
}

void NavAgent::OnEnable() {
    scene().Service<NavWorld>().Register(*this);
}

void NavAgent::OnDisable() {
    if (world_) world_->Unregister(*this);
}

// The setters below pass params_ itself, so this assignment may be to the same object; their call
// serves to refresh the slot's copy.
void NavAgent::SetParams(const NavAgentParams& params) {
    params_ = params;
    if (NavAgentSlot* s = Slot()) s->params = params_;
}
void NavAgent::SetSpeed(float v) {
    params_.speed = v;
    SetParams(params_);
}
void NavAgent::SetAngularSpeed(float v) {
    params_.angularSpeed = v;
    SetParams(params_);
}
void NavAgent::SetAcceleration(float v) {
    params_.acceleration = v;
    SetParams(params_);
}
void NavAgent::SetStoppingDistance(float v) {
    params_.stoppingDistance = v;
    SetParams(params_);
}
void NavAgent::SetRadius(float v) {
    params_.radius = v;
    SetParams(params_);
}
void NavAgent::SetUpdateRotation(bool on) {
    params_.updateRotation = on;
    SetParams(params_);
}
void NavAgent::SetAutoBraking(bool on) {
    params_.autoBraking = on;
    SetParams(params_);
}

bool NavAgent::isStopped() const {
    return stopped_;
}
void NavAgent::SetStopped(bool stopped) {
    stopped_ = stopped;
    if (NavAgentSlot* s = Slot()) s->stopped = stopped;
}

bool NavAgent::Warp(Vector3 position) {
    NavWorld* world = world_ ? world_ : scene().FindService<NavWorld>();
    if (!world || !world->IsBuilt()) return false;
    if (NavAgentSlot* s = Slot()) {
        // Placing comes first because it can fail: returning here leaves the old path and the
        // transform alone.
        if (!world->Place(*s, position)) return false;
        world->ResetPath(*s);
        world->WriteTransform(*s, true, 0);
        return true;
    }
    NavMeshHit hit;
    // Without a slot there is no path to reset, so the nearest mesh point only moves the
    // transform.
    if (!world->SamplePosition(position, world->CrowdSettings().warpDistance, hit)) return false;
    transform().SetPosition(hit.position);
    return true;
}

bool NavAgent::SetDestination(Vector3 target) {
    NavAgentSlot* s = Slot();
    return s && world_->SetDestination(*s, target);
}

void NavAgent::ResetPath() {
    if (NavAgentSlot* s = Slot()) world_->ResetPath(*s);
}

bool NavAgent::CalculatePath(Vector3 target, NavPath& path) const {
    // Cleared before the world is looked up, so with no world the caller gets an empty path and
    // not its earlier contents.
    path.Clear();
    const NavWorld* world = world_ ? world_ : scene().FindService<NavWorld>();
    return world && world->CalculatePath(transform().position(), target, path);
}

bool NavAgent::isOnNavMesh() const {
    const NavAgentSlot* s = Slot();
    return s && s->onMesh;
}

Vector3 NavAgent::destination() const {
    const NavAgentSlot* s = Slot();
    return s ? s->destination : transform().position();
}

Vector3 NavAgent::velocity() const {
    const NavAgentSlot* s = Slot();
    return s ? s->velocity : Vector3::Zero();
}

float NavAgent::remainingDistance() const {
    const NavAgentSlot* s = Slot();
    if (!s) return 0;
    // Tested before the mode, so an agent waiting for its path never reports 0 and looks as if it
    // had arrived.
    if (s->pending) return kInfinity;
    return s->mode == NavAgentMode::Idle ? 0 : s->remaining;
}

bool NavAgent::pathPending() const {
    const NavAgentSlot* s = Slot();
    return s && s->pending;
}

bool NavAgent::hasPath() const {
    const NavAgentSlot* s = Slot();
    return s && !s->pending && s->mode != NavAgentMode::Idle;
}

NavPathStatus NavAgent::pathStatus() const {
    const NavAgentSlot* s = Slot();
    return s ? s->status : NavPathStatus::Invalid;
}

bool NavAgent::usesSharedField() const {
    const NavAgentSlot* s = Slot();
    return s && s->mode == NavAgentMode::Field;
}

} // namespace engine
