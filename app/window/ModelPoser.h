#pragma once
// Poses models built of primitive parts from their animator's current state and its normalised time:
// walk and run cycles (legs in diagonal pairs, arms against them, a bobbing body, a swaying tail),
// breathing at rest, a lunge with an opening jaw for attacks, a flinch when hit, a limp while the
// "Injured" layer weighs in, and a fall for death (onto the side, the back or the face, by the
// "RandomIdle" float when the controller has it).
// Parts are found by name under the animator's object: "Leg*" and "Arm*" (ending in L or R, with F or
// B for front and back), "Tail*", "Head", "Neck", "Jaw"; the model root is the child named "Model"
// when there is one. A model with a "WeaponHandEquip" anchor beside its "Model" is a gunner: "ArmR" and
// "HandR" carry the gun with the anchor, held low at rest, raised by the "UpperBody" layer's "Aim",
// kicked up by its "Fire" and tipped down by its "Reload", while "ArmL" reaches to support it; the
// anchor and "WeaponShows" (the gun on the back) follow the body as it bobs and falls.
// The pose is applied over each part's rest pose, so it never drifts.
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"

#include <string>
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
    // Forgets the models of destroyed objects and starts a frame's posing.
    void BeginFrame();
    // Poses one animator's model; between BeginFrame and RestoreAnchors.
    void Pose(const engine::Animator& animator, double time);
    // A whole frame's posing at once.
    void Pose(const std::vector<const engine::Animator*>& animators, double time) {
        BeginFrame();
        for (const engine::Animator* a : animators) Pose(*a, time);
    }
    // Puts the gun anchors posed by the last Pose back at rest. The guns' muzzles hang under them, so
    // the renderer calls this once it has read the frame: where a shot starts never depends on drawing.
    void RestoreAnchors();

private:
    enum class Role : uint8_t { Other, Leg, Arm, Tail, Head, Jaw, Root, GunArm, SupportArm, Gun, Carried };
    struct Part {
        engine::Ref<engine::GameObject> object;
        Role role;
        float phase; // 0 or pi: which half of the cycle
        engine::Vector3 restPosition;
        engine::Quaternion restRotation;
        engine::Vector3 pivot; // from the part's centre to the joint it turns about, in its parent's space
        engine::Transform* transform = nullptr; // the object's, checked against the hierarchy's version
    };
    struct Model {
        engine::Ref<engine::GameObject> owner;
        std::vector<Part> parts;
        float size = 1;
        int upperLayer = -1, injuredLayer = -1;
        bool deathPoses = false;     // "RandomIdle" picks one of three falls
        bool strafes = false;        // "InputX"/"InputY" give the step direction while aiming
        bool hitDirection = false;   // "BeAttackDirectionX"/"Y" give where a blow pushes
        engine::Vector3 shoulder;    // the gun arm's joint, in the model root's space
        engine::Vector3 modelOrigin; // the model root's rest position and rotation in the animator's space
        engine::Quaternion modelRotation = engine::Quaternion::Identity();
        uint64_t checkedHierarchy = 0;          // when the parts' transforms were last looked up
        const std::string* stateName = nullptr; // the base layer's state, as last read, and what it says
        bool run = false, walk = false, attack = false, hit = false, dead = false;
    };
    Model& ModelOf(const engine::Animator& animator);

    std::unordered_map<uint64_t, Model> models_;
    std::vector<Model*> posed_; // by the last Pose
    uint64_t purgedHierarchy_ = 0; // the hierarchy's version when models of destroyed objects were last dropped
};

} // namespace holdout::window
