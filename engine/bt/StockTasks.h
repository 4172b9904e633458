#pragma once
// The runtime's own tasks, registered under these names:
//   "Sequence"  runs its children in order; fails at the first failure, succeeds when all succeed.
//   "Selector"  runs its children in order; succeeds at the first success, fails when all fail.
//   "Parallel"  runs all children each tick; fails as soon as one fails (the others are aborted),
//               succeeds once all have succeeded.
//   "Inverter"  swaps its child's success and failure.
//   "Repeater"  runs its child again after each finish: "count" times (0 or less: forever, the default);
//               "endOnFailure" stops at a failure. Returns the child's last result.
//   "Wait"      running until "duration" seconds of game time have passed, then success.
#include "engine/bt/Task.h"

namespace engine::bt {

class Sequence final : public Composite {
public:
    void OnStart() override { index_ = 0; }
    TaskStatus OnUpdate() override;

private:
    size_t index_ = 0;
};

class Selector final : public Composite {
public:
    void OnStart() override { index_ = 0; }
    TaskStatus OnUpdate() override;

private:
    size_t index_ = 0;
};

class Parallel final : public Composite {
public:
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    std::vector<TaskStatus> results_;
};

class Inverter final : public Decorator {
public:
    TaskStatus OnUpdate() override;
};

class Repeater final : public Decorator {
public:
    int count = 0;
    bool endOnFailure = false;

    void Bind(TaskBinder& b) override;
    void OnStart() override { done_ = 0; }
    TaskStatus OnUpdate() override;

private:
    int done_ = 0;
};

class Wait final : public Task {
public:
    SharedFloat duration{1.0f};

    void Bind(TaskBinder& b) override { b.Field("duration", duration); }
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    double startTime_ = 0;
};

} // namespace engine::bt
