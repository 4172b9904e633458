/*
 * Implements the tasks that steer other tasks, and a timer. A parent's OnUpdate runs its children
 * through RunChild and turns their status into its own. Progress kept between ticks is set afresh
 * in OnStart, so it must not be relied on from one run to the next.
 */
#include "engine/bt/StockTasks.h"

#include "engine/core/Time.h"

namespace engine::bt {

TaskStatus Sequence::OnUpdate() {
    while (index_ < ChildCount()) {
        TaskStatus s = RunChild(index_);
        // Running leaves index_ in place, so the next tick resumes at this child without running
        // the finished ones again.
        if (s != TaskStatus::Success) return s;
        ++index_;
    }
    return TaskStatus::Success;
}

TaskStatus Selector::OnUpdate() {
    while (index_ < ChildCount()) {
        TaskStatus s = RunChild(index_);
        if (s != TaskStatus::Failure) return s;
        ++index_;
    }
    return TaskStatus::Failure;
}

void Parallel::OnStart() {
    results_.assign(ChildCount(), TaskStatus::Inactive);
}

TaskStatus Parallel::OnUpdate() {
    bool running = false;
    for (size_t i = 0; i < ChildCount(); ++i) {
        // RunChild would start a finished child over, since its status is no longer Running.
        if (results_[i] == TaskStatus::Success) continue;
        TaskStatus s = RunChild(i);
        results_[i] = s;
        if (s == TaskStatus::Failure) {
            // AbortChild does nothing to a child that is not running, so the failed one gets no
            // second OnEnd.
            for (size_t j = 0; j < ChildCount(); ++j)
                AbortChild(j);
            return TaskStatus::Failure;
        }
        if (s == TaskStatus::Running) running = true;
    }
    return running ? TaskStatus::Running : TaskStatus::Success;
}

TaskStatus Inverter::OnUpdate() {
    TaskStatus s = RunChild(0);
    if (s == TaskStatus::Success) return TaskStatus::Failure;
    if (s == TaskStatus::Failure) return TaskStatus::Success;
    return s;
}

void Repeater::Bind(TaskBinder& b) {
    b.Field("count", count);
    b.Field("endOnFailure", endOnFailure);
}

TaskStatus Repeater::OnUpdate() {
    // One run of the child per tick, so that a child that finishes at once cannot spin the frame.
    TaskStatus s = RunChild(0);
    if (s == TaskStatus::Running) return s;
    ++done_;
    if (endOnFailure && s == TaskStatus::Failure) return s;
    // With count 3 and no early end, the first two finishes give Running and the third returns the
    // child's result.
    if (count > 0 && done_ >= count) return s;
    return TaskStatus::Running;
}

void Wait::OnStart() {
    startTime_ = Time::GameTime();
}

TaskStatus Wait::OnUpdate() {
    return Time::GameTime() - startTime_ >= double(duration.Value()) ? TaskStatus::Success
                                                                     : TaskStatus::Running;
}

} // namespace engine::bt
