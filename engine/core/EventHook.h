#pragma once
// A list of actions that level wiring or code adds to, raised in the order they were added.
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class EventHook {
public:
    using Action = std::function<void(Args...)>;

    void AddListener(Action action) { actions_.push_back(std::move(action)); }
    void RemoveAllListeners() { actions_.clear(); }
    size_t ListenerCount() const { return actions_.size(); }

    // Listeners may add or clear listeners while the hook is raised; the raise uses the list as it was.
    void Invoke(Args... args) const {
        if (actions_.empty()) return;
        const std::vector<Action> snapshot = actions_;
        for (const Action& a : snapshot) a(args...);
    }

private:
    std::vector<Action> actions_;
};

} // namespace engine
