/*
 * Passes a component's requests on to its object and scene: the object's refresh turns a change of
 * enabled into callbacks, and the scene runs the coroutines.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"

namespace engine {

Component::~Component() = default;

Scene& Component::scene() const { return gameObject_->scene(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    gameObject_->UiChanged();
    gameObject_->RefreshComponents();
}

// A disabled component can still start a routine, as enabled_ is not checked; a refusal yields an
// empty handle.
RoutineHandle Component::StartCoroutine(Routine routine, std::string name) {
    // An inactive object cannot run timed sequences.
    if (!gameObject_->activeInHierarchy() || destroying_) return {};
    return scene().Routines().Start(*this, std::move(routine), std::move(name));
}

void Component::StopCoroutine(RoutineHandle handle) { scene().Routines().Stop(handle); }
void Component::StopCoroutine(std::string_view name) { scene().Routines().Stop(Id(), name); }
void Component::StopAllCoroutines() { scene().Routines().StopAll(Id()); }

} // namespace engine
