#pragma once
// Poses models built of primitive parts from their animator's current state and its normalised time:
// walk and run cycles (legs in diagonal pairs, arms against them, a bobbing body, a swaying tail),
// breathing at rest, a lunge with an opening jaw for attacks and a fall onto the side for death.
// Parts are found by name under the animator's object: "Leg*" and "Arm*" (ending in L or R, with F or
// B for front and back), "Tail*", "Head", "Neck", "Jaw"; the model root is the child named "Model"
// when there is one. The pose is applied over each part's rest pose, so it never drifts.
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"

#include <unordered_map>
#include <vector>

namespace engine {
class Animator;
class GameObject;
class Transform;
} // namespace engine

namespace holdout::window {

class ModelPoser {
public:
    void Pose(const std::vector<const engine::Animator*>& animators, double time);

private:
    enum class Role : uint8_t { Other, Leg, Arm, Tail, Head, Jaw, Root };
    struct Part {
        engine::Ref<engine::GameObject> object;
        Role role;
        float phase; // 0 or pi: which half of the cycle
        engine::Vector3 restPosition;
        engine::Quaternion restRotation;
        engine::Vector3 pivot; // from the part's centre to the joint it turns about, in its parent's space
    };
    struct Model {
        engine::Ref<engine::GameObject> owner;
        std::vector<Part> parts;
        float size = 1;
    };
    Model& ModelOf(const engine::Animator& animator);

    std::unordered_map<uint64_t, Model> models_;
};

} // namespace holdout::window
