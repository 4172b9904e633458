/*
 * Passes each IMover call from a movement task on to one NavAgent, so the tasks need not know the
 * agent's type. The agent is looked up through its reference on every call, and when there is none
 * the call does nothing or returns a neutral value.
 */
#pragma once
// Lets behaviour-tree movement tasks drive the navigation agent on the same object.
#include "engine/bt/NavMovementTask.h"
#include "engine/core/Component.h"
#include "engine/nav/NavAgent.h"

namespace Quarn::Ai {

class NavMover final : public engine::Component, public engine::bt::IMover {
public:
    // The agent on this object when unset.
    engine::Ref<engine::NavAgent> agent;

    bool SetDestination(engine::Vector3 target) override {
        return Agent() && Agent()->SetDestination(target);
    }
    // Without an agent this reads 0, the same as having arrived, so a caller must first heed the
    // false from SetDestination.
    float remainingDistance() const override { return Agent() ? Agent()->remainingDistance() : 0.0f; }
    bool pathPending() const override { return Agent() && Agent()->pathPending(); }
    void ResetPath() override {
        if (engine::NavAgent* a = Agent()) a->ResetPath();
    }
    engine::Vector3 velocity() const override { return Agent() ? Agent()->velocity() : engine::Vector3{}; }
    void SetSpeed(float speed) override {
        if (engine::NavAgent* a = Agent()) a->SetSpeed(speed);
    }
    void SetAngularSpeed(float degreesPerSecond) override {
        if (engine::NavAgent* a = Agent()) a->SetAngularSpeed(degreesPerSecond);
    }
    void SetUpdateRotation(bool on) override {
        if (engine::NavAgent* a = Agent()) a->SetUpdateRotation(on);
    }
    void SetStopped(bool stopped) override {
        if (engine::NavAgent* a = Agent()) a->SetStopped(stopped);
    }

protected:
    // An agent wired beforehand is kept.
    void Awake() override {
        if (!agent) agent = GetComponent<engine::NavAgent>();
    }

private:
    engine::NavAgent* Agent() const { return agent.Get(); }
};

} // namespace Quarn::Ai
