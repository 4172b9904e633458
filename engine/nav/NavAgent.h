#pragma once
// A navigation agent: moves its object over the navigation mesh toward a destination, keeping its body
// apart from other agents. The scene's NavWorld moves it each frame after Update.
//
// Agents that head for the same point (a horde chasing the player) share one distance map; an agent
// with a destination of its own follows its own Detour path. Either way the same properties apply.
#include "engine/core/Component.h"
#include "engine/nav/NavTypes.h"

namespace engine {

class NavWorld;
struct NavAgentSlot;

class NavAgent final : public Component {
public:
    NavAgent() = default;
    ~NavAgent() override;

    const NavAgentParams& params() const { return params_; }
    void SetParams(const NavAgentParams& params);
    float speed() const { return params_.speed; }
    void SetSpeed(float v);
    float angularSpeed() const { return params_.angularSpeed; }
    void SetAngularSpeed(float v);
    float acceleration() const { return params_.acceleration; }
    void SetAcceleration(float v);
    float stoppingDistance() const { return params_.stoppingDistance; }
    void SetStoppingDistance(float v);
    float radius() const { return params_.radius; }
    void SetRadius(float v);
    bool updateRotation() const { return params_.updateRotation; }
    void SetUpdateRotation(bool on);
    bool autoBraking() const { return params_.autoBraking; }
    void SetAutoBraking(bool on);
    // A stopped agent keeps its path but slows to a halt.
    bool isStopped() const;
    void SetStopped(bool stopped);

    // Puts the agent (and its object) on the mesh point nearest to `position`; false, leaving everything
    // as it was, when no mesh is within reach. Clears the path. Works on an inactive object too.
    bool Warp(Vector3 position);
    // Heads for the mesh point nearest to `target`. False when the agent is not on the mesh or `target`
    // is nowhere near it. The path is pending until the next navigation step.
    bool SetDestination(Vector3 target);
    void ResetPath();
    // A path from where the agent stands to `target`, without following it.
    bool CalculatePath(Vector3 target, NavPath& path) const;

    bool isOnNavMesh() const;
    Vector3 destination() const;
    Vector3 velocity() const;
    // Distance left along the path: infinite while the path is pending, 0 without a path.
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const;
    NavPathStatus pathStatus() const;
    // Follows a distance map shared with other agents rather than a path of its own.
    bool usesSharedField() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    NavAgentSlot* Slot() const;

    NavAgentParams params_;
    bool stopped_ = false;
    NavWorld* world_ = nullptr;
    int slot_ = -1;
};

} // namespace engine
