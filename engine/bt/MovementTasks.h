#pragma once
// Stock movement tasks over a navigation agent, registered under these names:
//   "Seek"            moves toward "target" (a scene object) or, when it holds none, "targetPosition";
//                     success on arrival. With "once" it only sets the destination and succeeds at
//                     once, leaving the agent walking (use it with stopOnTaskEnd false), so that the
//                     tree can look around again on its next pass.
//   "WithinDistance"  success when "target" holds an object no farther than "distance" from this one.
#include "engine/bt/NavMovementTask.h"

namespace engine::bt {

class Seek final : public NavMovementTask {
public:
    SharedGameObject target;
    SharedVector3 targetPosition;
    bool once = false;

    void Bind(TaskBinder& b) override;
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    Vector3 Destination() const;
};

class WithinDistance final : public Task {
public:
    SharedGameObject target;
    SharedFloat distance{5.0f};

    void Bind(TaskBinder& b) override;
    TaskStatus OnUpdate() override;
};

} // namespace engine::bt
