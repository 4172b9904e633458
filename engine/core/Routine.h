#pragma once
// Timed sequences: C++20 coroutines owned by a component and resumed by the frame loop after Update.
//
//   Routine Blink() { for (;;) { co_await Wait::Seconds(0.5f); Toggle(); } }
//   StartCoroutine(Blink(), "Blink");
//
// A routine runs at once up to its first wait. It ends when it returns, when it is stopped (by handle,
// by name or all of its owner's at once) or when its owner's object is deactivated or destroyed.
// Game-time waits stand still while the time scale is 0; real-time waits do not.
#include "engine/core/Object.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Component;
class RoutineRunner;

struct WaitState {
    enum class Kind : uint8_t { None, Frame, GameTime, RealTime, Until, Child };
    Kind kind = Kind::None;
    int64_t frame = 0;     // frame in which the wait began
    double until = 0;      // game or real time at which it ends
    uint64_t child = 0;    // routine waited for
    std::function<bool()> predicate;
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        RoutineRunner* runner = nullptr;
        ObjectId owner;

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // `co_await Child()` runs Child as a routine of the same owner and resumes when it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;
    bool Empty() const { return !handle_; }

private:
    Handle handle_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return child.Empty(); }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

namespace detail {
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
} // namespace detail

namespace Wait {
// Resume in the next frame.
detail::WaitAwaiter Frame();
// Resume once this many seconds of game time have passed (never in the same frame).
detail::WaitAwaiter Seconds(float seconds);
// Resume once this many real seconds have passed, whatever the time scale.
detail::WaitAwaiter Realtime(float seconds);
// Resume in the first later frame in which the predicate holds.
detail::WaitAwaiter Until(std::function<bool()> predicate);
} // namespace Wait

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The scheduler of a scene's routines.
class RoutineRunner {
public:
    ~RoutineRunner();

    RoutineHandle Start(Component& owner, Routine routine, std::string name);
    void Stop(RoutineHandle handle);
    void Stop(ObjectId owner, std::string_view name);
    void StopAll(ObjectId owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    // Resumes every routine whose wait is over. Called once per frame.
    void Resume();

private:
    struct Entry {
        uint64_t id;
        ObjectId owner;
        Routine::Handle handle;
        WaitState::Kind kind;
        int64_t frame;
        double until;
        uint64_t child;
        bool stopped;
        std::string name;
    };

    bool Ready(const Entry& e) const;
    void Run(size_t index);
    void Collect();
    Entry* Find(uint64_t id);
    const Entry* Find(uint64_t id) const;

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
    bool dirty_ = false;
};

} // namespace engine
