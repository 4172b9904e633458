#pragma once
// The base of tasks that move their object with a navigation agent: it hands the agent the task's
// speed, angular speed and rotation update when the task starts, offers set destination and has
// arrived, and stops the agent when the task ends if stopOnTaskEnd is set.
//
// The agent is a component that implements IMover (the navigation agent does). By default the task uses
// the one on the tree's own object; a subclass may point it elsewhere with SetMover before it starts.
// The task holds it weakly: a destroyed agent reads as none.
#include "engine/bt/Task.h"

namespace engine::bt {

class IMover {
public:
    virtual ~IMover() = default;
    virtual bool SetDestination(Vector3 target) = 0;
    // Distance left along the current path; meaningless while pathPending.
    virtual float remainingDistance() const = 0;
    virtual bool pathPending() const = 0;
    virtual void ResetPath() = 0;
    virtual Vector3 velocity() const = 0;
    virtual void SetSpeed(float speed) = 0;
    virtual void SetAngularSpeed(float degreesPerSecond) = 0;
    virtual void SetUpdateRotation(bool on) = 0;
    virtual void SetStopped(bool stopped) = 0;
};

class NavMovementTask : public Task {
public:
    SharedFloat speed{10.0f};
    SharedFloat angularSpeed{120.0f};
    // Arrived once the remaining distance is at most this.
    SharedFloat arriveDistance{0.2f};
    SharedBool stopOnTaskEnd{true};
    SharedBool updateRotation{true};

    // Subclasses that declare fields call this first.
    void Bind(TaskBinder& b) override;
    void OnStart() override;
    void OnEnd() override;
    // Stops the agent.
    void OnReset() override;

protected:
    void SetMover(IMover* mover) { mover_ = dynamic_cast<Component*>(mover); }
    // Through ComponentCast: it runs every tick of every moving task, and a plain cross-cast compares type
    // names.
    IMover* mover() const { return ComponentCast<IMover>(mover_.Get()); }
    bool SetDestination(Vector3 target);
    // The remaining distance, taken as infinite while the path is still being computed, is at most
    // arriveDistance.
    bool HasArrived() const;
    Vector3 Velocity() const;
    void Stop();

private:
    Ref<Component> mover_;
};

} // namespace engine::bt
