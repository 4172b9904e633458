/*
 * Runs coroutines as entries in a list owned by RoutineRunner. Start takes over a coroutine and
 * runs it to its first wait; the awaiters leave a WaitState in its promise, which Run copies into
 * the entry, and Resume continues each entry whose wait Ready finds over. Stopping or finishing
 * only marks an entry, and Collect later destroys its coroutine and erases it.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    RoutineRunner* runner = parent.promise().runner;
    Component* owner = static_cast<Component*>(detail::LookupObject(parent.promise().owner));
    // Returning false resumes the parent at once. The child has not been started here, so it is
    // destroyed along with the awaiter.
    if (!runner || !owner) return false;
    RoutineHandle h = runner->Start(*owner, std::move(child), {});
    if (!runner->IsRunning(h)) return false;  // finished at once: carry on without suspending
    parent.promise().wait = WaitState{WaitState::Kind::Child, Time::FrameCount(), 0, h.id, {}};
    return true;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    // The frame is stamped when the routine suspends, whereas the deadline of a timed wait was
    // already fixed when Wait::Seconds or Wait::Realtime was called.
    state.frame = Time::FrameCount();
    h.promise().wait = std::move(state);
}

namespace Wait {
detail::WaitAwaiter Frame() { return {WaitState{WaitState::Kind::Frame, 0, 0, 0, {}}}; }
detail::WaitAwaiter Seconds(float seconds) {
    return {WaitState{WaitState::Kind::GameTime, 0, Time::GameTime() + seconds, 0, {}}};
}
detail::WaitAwaiter Realtime(float seconds) {
    return {WaitState{WaitState::Kind::RealTime, 0, Time::RealTime() + seconds, 0, {}}};
}
detail::WaitAwaiter Until(std::function<bool()> predicate) {
    return {WaitState{WaitState::Kind::Until, 0, 0, 0, std::move(predicate)}};
}
} // namespace Wait

RoutineRunner::~RoutineRunner() {
    for (Entry& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineRunner::Start(Component& owner, Routine routine, std::string name) {
    // From here the runner owns the coroutine frame, and Collect or the runner's destructor must
    // destroy it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint64_t id = nextId_++;
    h.promise().runner = this;
    h.promise().owner = owner.Id();
    // Ids only grow and entries are appended, so entries_ stays sorted by id, which the binary
    // search in Find relies on.
    entries_.push_back(Entry{id, owner.Id(), h, WaitState::Kind::None, 0, 0, 0, false, std::move(name)});
    Run(entries_.size() - 1);
    return {id};
}

RoutineRunner::Entry* RoutineRunner::Find(uint64_t id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    return it != entries_.end() && it->id == id ? &*it : nullptr;
}

const RoutineRunner::Entry* RoutineRunner::Find(uint64_t id) const {
    return const_cast<RoutineRunner*>(this)->Find(id);
}

void RoutineRunner::Stop(RoutineHandle handle) {
    if (Entry* e = Find(handle.id)) {
        // Only marks the entry: a routine may stop itself, and its frame must not be destroyed
        // while its body is still running.
        e->stopped = true;
        dirty_ = true;
    }
}

void RoutineRunner::Stop(ObjectId owner, std::string_view name) {
    for (Entry& e : entries_)
        if (e.owner == owner && e.name == name && !e.stopped) {
            e.stopped = true;
            dirty_ = true;
        }
}

void RoutineRunner::StopAll(ObjectId owner) {
    for (Entry& e : entries_)
        if (e.owner == owner && !e.stopped) {
            e.stopped = true;
            dirty_ = true;
        }
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    const Entry* e = Find(handle.id);
    return e && !e->stopped;
}

size_t RoutineRunner::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

bool RoutineRunner::Ready(const Entry& e) const {
    switch (e.kind) {
    case WaitState::Kind::None: return true;
    case WaitState::Kind::Frame: return Time::FrameCount() > e.frame;
    // Both conditions must hold. Seconds(0.5f) called at game time 10 in frame 600 is over at the
    // first Resume from frame 601 on where game time is at least 10.5; Seconds(0) still waits for
    // a later frame.
    case WaitState::Kind::GameTime: return Time::FrameCount() > e.frame && Time::GameTime() >= e.until;
    case WaitState::Kind::RealTime: return Time::FrameCount() > e.frame && Time::RealTime() >= e.until;
    case WaitState::Kind::Until:
        return Time::FrameCount() > e.frame && e.handle.promise().wait.predicate &&
               e.handle.promise().wait.predicate();
    // A stopped child counts as ended too. A child stands behind its parent in entries_, so when
    // it finishes during a Resume, the parent carries on in the next one.
    case WaitState::Kind::Child: return !IsRunning(RoutineHandle{e.child});
    }
    return false;
}

void RoutineRunner::Run(size_t index) {
    ++depth_;
    Routine::Handle h = entries_[index].handle;
    // The id is kept because resuming can grow entries_ and invalidate references into it.
    uint64_t id = entries_[index].id;
    h.resume();
    // The body may have started routines, so the entry may have moved.
    Entry* e = Find(id);
    // The final suspend keeps a finished coroutine's frame alive, so done() can be asked here and
    // Collect has to destroy the frame.
    if (h.done()) {
        e->stopped = true;
        dirty_ = true;
    } else {
        const WaitState& w = h.promise().wait;
        e->kind = w.kind;
        e->frame = w.frame;
        e->until = w.until;
        e->child = w.child;
    }
    --depth_;
}

void RoutineRunner::Resume() {
    Collect();
    // Routines started during this pass land beyond count. Start has already run them to their
    // first wait, so they are left for the next Resume.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.stopped || !Ready(e)) continue;
        // A routine whose owner has been destroyed is ended here rather than resumed into a dead
        // component.
        if (static_cast<Component*>(detail::LookupObject(e.owner)) == nullptr) {
            e.stopped = true;
            dirty_ = true;
            continue;
        }
        Run(i);
    }
    Collect();
}

void RoutineRunner::Collect() {
    // While depth_ is above 0 some routine is on the call stack, so destroying frames or shifting
    // entries has to wait.
    if (!dirty_ || depth_ > 0) return;
    dirty_ = false;
    auto keep = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
        if (!e.stopped) return false;
        e.handle.destroy();
        return true;
    });
    entries_.erase(keep, entries_.end());
}

} // namespace engine
