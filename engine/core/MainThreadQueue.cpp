#include "engine/core/MainThreadQueue.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    // Swapped with `posted` under the lock, run outside it: an action may post again without deadlock.
    std::vector<std::function<void()>> running;
};

Queue& queue() {
    static Queue* q = new Queue; // outlives any thread still posting while the process exits
    return *q;
}

} // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.posted.push_back(std::move(action));
}

size_t MainThreadQueue::Pending() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    return q.posted.size();
}

size_t MainThreadQueue::Drain() {
    Queue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        if (q.posted.empty()) return 0;
        q.running.swap(q.posted);
    }
    const size_t count = q.running.size();
    for (auto& action : q.running) action();
    q.running.clear();
    return count;
}

void MainThreadQueue::Clear() {
    Queue& q = queue();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.posted);
    }
}

} // namespace engine
