#pragma once
// The hand-off from other threads to the frame loop. A foreign thread (an advert SDK's reward listener,
// a loader) posts an action; the frame loop runs the posted actions, in the order they were posted, at
// the start of the next frame (Scene::Step, before input and the updates), so that game objects are only
// ever touched from the frame loop's thread. Actions posted while the queue drains run on the next frame.
//
// Post, Pending and Empty may be called from any thread; Drain and Clear belong to the frame loop.
#include <cstddef>
#include <functional>

namespace engine {

class MainThreadQueue {
public:
    static void Post(std::function<void()> action);
    // Actions posted and not yet run: a replayed run waits on this for a report it expects.
    static size_t Pending();
    static bool Empty() { return Pending() == 0; }
    // Runs everything posted before the call; returns how many actions ran.
    static size_t Drain();
    // Drops everything pending without running it (a runner shutting down).
    static void Clear();
};

} // namespace engine
