#include "app/window/ModelPoser.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace holdout::window {
namespace {

using engine::Quaternion;
using engine::Vector3;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}
bool Has(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Diagonal pairs: front left with back right, front right with back left; arms against their legs.
float PhaseOf(std::string_view name, bool arm) {
    const bool right =
        !name.empty() && (name.back() == 'R' || Has(name, "FR") || Has(name, "BR") || Has(name, "Right"));
    const bool back = Has(name, "BL") || Has(name, "BR") || Has(name, "Back");
    bool flipped = right != back;
    if (arm) flipped = !flipped;
    return flipped ? engine::kPi : 0.0f;
}

void Collect(engine::Transform& t, std::vector<engine::Transform*>& out) {
    for (engine::Transform* child : t.children()) {
        out.push_back(child);
        Collect(*child, out);
    }
}

} // namespace

ModelPoser::Model& ModelPoser::ModelOf(const engine::Animator& animator) {
    const engine::ObjectId id = animator.Id();
    const uint64_t key = (static_cast<uint64_t>(id.generation) << 32) | id.index;
    auto [it, fresh] = models_.try_emplace(key);
    Model& m = it->second;
    if (!fresh) return m;
    engine::Transform& root = animator.transform();
    engine::Transform* model = root.Find("Model");
    engine::Transform* gun = model ? root.Find("WeaponHandEquip") : nullptr;
    std::vector<engine::Transform*> all;
    Collect(model ? *model : root, all);
    m.owner = &animator.gameObject();
    m.upperLayer = animator.GetLayerIndex("UpperBody");
    m.injuredLayer = animator.GetLayerIndex("Injured");
    m.deathPoses = animator.HasParameter("RandomIdle");
    m.strafes = animator.HasParameter("InputX") && animator.HasParameter("InputY") && animator.HasParameter("Aim");
    m.hitDirection = animator.HasParameter("BeAttackDirectionX") && animator.HasParameter("BeAttackDirectionY");
    if (model) {
        m.parts.push_back(
            {&model->gameObject(), Role::Root, 0, model->localPosition(), model->localRotation(), {}});
        m.modelOrigin = model->localPosition();
        m.modelRotation = model->localRotation();
    }
    float height = 0;
    for (engine::Transform* t : all) {
        const std::string& name = t->gameObject().name();
        Role role = StartsWith(name, "Leg")            ? Role::Leg
                    : StartsWith(name, "Arm")          ? Role::Arm
                    : StartsWith(name, "Tail")         ? Role::Tail
                    : name == "Head" || name == "Neck" ? Role::Head
                    : name == "Jaw"                    ? Role::Jaw
                                                       : Role::Other;
        if (gun && (name == "ArmR" || name == "HandR")) role = Role::GunArm;
        if (gun && name == "ArmL") role = Role::SupportArm;
        const auto* r = t->gameObject().GetComponent<engine::MeshRenderer>();
        Vector3 half;
        if (r && r->mesh) {
            const Vector3 s = t->localScale();
            half = Vector3(r->mesh->boundsMax().x * s.x, r->mesh->boundsMax().y * s.y,
                           r->mesh->boundsMax().z * s.z);
            height = std::max(height, t->localPosition().y + half.y);
        }
        // The gun arm reaches forward from the shoulder at its back end.
        if (gun && name == "ArmR") m.shoulder = t->localPosition() + t->localRotation() * Vector3(0, 0, -half.z);
        if (role == Role::Other) continue;
        // Limbs turn about their top; tails about the end nearest the body, jaws about their back.
        Vector3 pivot = t->localRotation() * Vector3(0, half.y, 0);
        if (role == Role::Tail || role == Role::Jaw) pivot = t->localRotation() * Vector3(0, 0, half.z);
        if (role == Role::Head) pivot = {};
        m.parts.push_back({&t->gameObject(), role, PhaseOf(name, role == Role::Arm), t->localPosition(),
                           t->localRotation(), pivot});
    }
    // The gun arm's parts turn about the shoulder (set once the arm is known).
    for (Part& p : m.parts)
        if (p.role == Role::GunArm) p.pivot = m.shoulder - p.restPosition;
    if (gun)
        m.parts.push_back({&gun->gameObject(), Role::Gun, 0, gun->localPosition(), gun->localRotation(),
                           m.modelOrigin + m.modelRotation * m.shoulder - gun->localPosition()});
    if (engine::Transform* back = model ? root.Find("WeaponShows") : nullptr)
        m.parts.push_back({&back->gameObject(), Role::Carried, 0, back->localPosition(), back->localRotation(), {}});
    m.size = std::max(0.5f, height);
    return m;
}

namespace {

// How the gun is held, from the "UpperBody" layer.
struct GunHold {
    float pitch = 30;   // down from level: held low until aimed
    float roll = 0;
    float kick = 0;     // 0..1, the recoil of the shot just fired
    float support = 0;  // 0..1, how far the free arm reaches to the gun
    float supportDrop = 0; // the free arm goes down to the belt for a magazine
};

GunHold HoldOf(std::string_view upper, float t) {
    GunHold h;
    const float frac = t - std::floor(t);
    if (upper == "Aim" || upper == "Fire") {
        h.pitch = 0;
        h.support = 1;
        if (upper == "Fire") h.kick = (1 - frac) * (1 - frac);
    } else if (upper == "Reload") {
        const float once = std::clamp(t, 0.0f, 1.0f);
        const float tipped = std::min({1.0f, once * 6, (1 - once) * 6});
        h.pitch = 30 + 20 * tipped;
        h.roll = 35 * tipped;
        h.support = 0.7f * tipped;
        // Out with the old magazine, in with the new: between the two sounds of the controller.
        if (once > 0.2f && once < 0.55f) h.supportDrop = std::sin(engine::kPi * (once - 0.2f) / 0.35f);
    }
    return h;
}

} // namespace

void ModelPoser::BeginFrame() {
    // Models of destroyed objects are forgotten (destroying an object changes the hierarchy's version);
    // pooled ones keep their rest pose while asleep.
    if (purgedHierarchy_ != engine::Transform::HierarchyVersion()) {
        purgedHierarchy_ = engine::Transform::HierarchyVersion();
        std::erase_if(models_, [](const auto& entry) { return !entry.second.owner.Get(); });
    }
    posed_.clear();
}

void ModelPoser::Pose(const engine::Animator& animator, double time) {
    if (!animator.isActiveAndEnabled()) return;
    Model& m = ModelOf(animator);
    posed_.push_back(&m);
    const engine::AnimatorStateInfo state = animator.GetCurrentStateInfo(0);
    if (state.name != m.stateName || !m.stateName) {
        // What the state's name says, read again only when the state changes.
        const std::string_view name = state.name ? std::string_view(*state.name) : std::string_view();
        m.stateName = state.name;
        m.run = Has(name, "Run");
        m.walk = m.run || Has(name, "Walk") || Has(name, "Move");
        m.attack = Has(name, "Attack") && !Has(name, "BeAttack");
        m.hit = Has(name, "BeAttack") || Has(name, "Hit");
        m.dead = Has(name, "Dead") || Has(name, "Death");
    }
    const bool run = m.run, walk = m.walk, attack = m.attack, hit = m.hit, dead = m.dead;
    const float t = state.normalizedTime;
    const float cycle = 2.0f * engine::kPi * (t - std::floor(t));
    const float swing = run ? 38.0f : walk ? 24.0f : 0.0f;
    const float once = std::clamp(t, 0.0f, 1.0f);
    const float lunge = attack ? std::sin(engine::kPi * once) : 0.0f;
    const float flinch = hit ? std::sin(engine::kPi * once) : 0.0f;
    const float breathe = std::sin(static_cast<float>(time) * 2.2f + static_cast<float>(animator.Id().index & 7));
    const float limp = m.injuredLayer >= 0 && walk ? animator.GetLayerWeight(m.injuredLayer) : 0.0f;
    const int fall = dead && m.deathPoses ? static_cast<int>(animator.GetFloat("RandomIdle")) % 3 : 0;
    // Where a blow pushes, in the model's frame: straight back unless the animator says otherwise.
    Vector3 push(0, 0, -1);
    if (hit && m.hitDirection) {
        const Vector3 away(animator.GetFloat("BeAttackDirectionX"), 0, animator.GetFloat("BeAttackDirectionY"));
        if (away.SqrMagnitude() > 1e-4f) push = away.Normalized();
    }
    // Stepping while aiming elsewhere: the legs swing along the step, not along the facing.
    float stepForward = 1, stepSide = 0;
    if (walk && m.strafes && animator.GetBool("Aim")) {
        const Vector3 step(animator.GetFloat("InputX"), 0, animator.GetFloat("InputY"));
        if (step.SqrMagnitude() > 1e-4f) {
            const Vector3 d = step.Normalized();
            stepForward = d.z;
            stepSide = d.x;
        }
    }

    GunHold hold;
    if (m.upperLayer >= 0 && !dead) {
        const engine::AnimatorStateInfo upper = animator.GetCurrentStateInfo(m.upperLayer);
        hold = HoldOf(upper.name ? std::string_view(*upper.name) : std::string_view(), upper.normalizedTime);
    }
    const Quaternion gunTurn = Quaternion::Euler(hold.pitch - 9.0f * hold.kick, 0, -hold.roll);
    const Vector3 gunShift(0, 0, -0.06f * hold.kick);

    // The body: a bob while walking, a lean into a lunge or away from a hit, a fall for death.
    Quaternion bodyTurn = Quaternion::Identity();
    Vector3 bodyShift;
    if (dead) {
        const float down = 1.0f - (1.0f - once) * (1.0f - once);
        bodyTurn = fall == 1   ? Quaternion::Euler(-90.0f * down, 0, 0)
                   : fall == 2 ? Quaternion::Euler(90.0f * down, 0, 0)
                               : Quaternion::Euler(0, 0, 90.0f * down);
        bodyShift = Vector3(0, -0.15f * m.size * down, fall == 1 ? -0.2f * m.size * down : 0);
    } else {
        const float bob = walk ? std::abs(std::sin(cycle)) * (run ? 0.08f : 0.04f) * (1 + limp)
                               : 0.01f * breathe;
        bodyShift = Vector3(0.08f * m.size * flinch * push.x, bob * m.size,
                            0.25f * m.size * lunge + 0.08f * m.size * flinch * push.z);
        bodyTurn = Quaternion::Euler((run ? 6.0f : 6.0f * lunge) + 14.0f * flinch * push.z - 2.0f * hold.kick,
                                     0,
                                     (walk ? std::sin(cycle) * (3.0f + 7.0f * limp) : 0) -
                                         14.0f * flinch * push.x);
    }

    // The parts' transforms as last looked up: they live on, where they were, while no transform anywhere has
    // been destroyed or given another parent.
    if (m.checkedHierarchy != engine::Transform::HierarchyVersion()) {
        m.checkedHierarchy = engine::Transform::HierarchyVersion();
        for (Part& p : m.parts) {
            engine::GameObject* part = p.object.Get();
            p.transform = part ? &part->transform() : nullptr;
        }
    }
    for (const Part& p : m.parts) {
        engine::Transform* part = p.transform;
        if (!part) continue;
        Quaternion turn = Quaternion::Identity();
        Vector3 shift;
        switch (p.role) {
        case Role::Root:
            turn = bodyTurn;
            shift = bodyShift;
            break;
        case Role::Leg: {
            // A limp shortens the right leg's stride.
            const float stride = p.phase != 0 ? 1.0f - 0.6f * limp : 1.0f;
            const float leg = std::sin(cycle + p.phase) * swing * stride;
            turn = Quaternion::Euler(leg * stepForward, 0, -leg * stepSide);
            break;
        }
        case Role::Arm:
            turn = Quaternion::Euler(attack ? -70.0f * lunge : std::sin(cycle + p.phase) * swing * 0.8f,
                                     0, 0);
            break;
        case Role::SupportArm: {
            const float loose = std::sin(cycle + p.phase) * swing * 0.8f * (1 - hold.support);
            // Forward and across the chest to the gun; straight down to the belt for a magazine.
            const float reach = hold.support * (1 - hold.supportDrop);
            turn = Quaternion::Euler(-65.0f * reach + loose, 60.0f * reach, 0);
            break;
        }
        case Role::GunArm:
            turn = gunTurn;
            shift = gunShift;
            break;
        case Role::Gun:
        case Role::Carried: {
            // Held in the hand or on the back, in the animator's space: first the arm, then the body.
            Vector3 at = p.restPosition;
            Quaternion rotation = p.restRotation;
            if (p.role == Role::Gun) {
                const Quaternion armTurn = m.modelRotation * gunTurn * Quaternion::Inverse(m.modelRotation);
                at = at + armTurn * (-p.pivot) + p.pivot + m.modelRotation * gunShift;
                rotation = armTurn * rotation;
            }
            at = m.modelOrigin + bodyShift + bodyTurn * (at - m.modelOrigin);
            part->SetLocalPositionAndRotation(at, bodyTurn * rotation);
            continue;
        }
        case Role::Tail:
            turn = Quaternion::Euler(
                0, std::sin(walk ? cycle : static_cast<float>(time) * 1.3f) * (walk ? 12.0f : 6.0f), 0);
            break;
        case Role::Head:
            turn = Quaternion::Euler(attack ? 18.0f * lunge : 2.0f * breathe + 15.0f * flinch * push.z, 0, 0);
            break;
        case Role::Jaw:
            turn = Quaternion::Euler(attack ? 30.0f * lunge : 0.0f, 0, 0);
            break;
        case Role::Other:
            break;
        }
        // Turning about the joint: the centre swings around the pivot.
        const Vector3 offset = turn * (-p.pivot) + p.pivot;
        part->SetLocalPositionAndRotation(p.restPosition + offset + shift, turn * p.restRotation);
    }
}

void ModelPoser::RestoreAnchors() {
    for (const Model* m : posed_)
        for (const Part& p : m->parts)
            if (p.role == Role::Gun || p.role == Role::Carried)
                if (engine::GameObject* anchor = p.object.Get()) {
                    anchor->transform().SetLocalPositionAndRotation(p.restPosition, p.restRotation);
                }
    posed_.clear();
}

} // namespace holdout::window
