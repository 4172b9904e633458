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
    std::vector<engine::Transform*> all;
    Collect(model ? *model : root, all);
    m.owner = &animator.gameObject();
    if (model)
        m.parts.push_back(
            {&model->gameObject(), Role::Root, 0, model->localPosition(), model->localRotation(), {}});
    float height = 0;
    for (engine::Transform* t : all) {
        const std::string& name = t->gameObject().name();
        Role role = StartsWith(name, "Leg")            ? Role::Leg
                    : StartsWith(name, "Arm")          ? Role::Arm
                    : StartsWith(name, "Tail")         ? Role::Tail
                    : name == "Head" || name == "Neck" ? Role::Head
                    : name == "Jaw"                    ? Role::Jaw
                                                       : Role::Other;
        const auto* r = t->gameObject().GetComponent<engine::MeshRenderer>();
        Vector3 half;
        if (r && r->mesh) {
            const Vector3 s = t->localScale();
            half = Vector3(r->mesh->boundsMax().x * s.x, r->mesh->boundsMax().y * s.y,
                           r->mesh->boundsMax().z * s.z);
            height = std::max(height, t->localPosition().y + half.y);
        }
        if (role == Role::Other) continue;
        // Limbs turn about their top; tails about the end nearest the body, jaws about their back.
        Vector3 pivot = t->localRotation() * Vector3(0, half.y, 0);
        if (role == Role::Tail || role == Role::Jaw) pivot = t->localRotation() * Vector3(0, 0, half.z);
        if (role == Role::Head) pivot = {};
        m.parts.push_back({&t->gameObject(), role, PhaseOf(name, role == Role::Arm), t->localPosition(),
                           t->localRotation(), pivot});
    }
    m.size = std::max(0.5f, height);
    return m;
}

void ModelPoser::Pose(const std::vector<const engine::Animator*>& animators, double time) {
    // Models of destroyed objects are forgotten; pooled ones keep their rest pose while asleep.
    std::erase_if(models_, [](const auto& entry) { return !entry.second.owner.Get(); });
    for (const engine::Animator* animator : animators) {
        if (!animator->isActiveAndEnabled()) continue;
        Model& m = ModelOf(*animator);
        const uint64_t key = (static_cast<uint64_t>(animator->Id().generation) << 32) | animator->Id().index;
        const engine::AnimatorStateInfo state = animator->GetCurrentStateInfo(0);
        const std::string_view name = state.name ? std::string_view(*state.name) : std::string_view();
        const float t = state.normalizedTime;
        const float cycle = 2.0f * engine::kPi * (t - std::floor(t));
        const bool run = Has(name, "Run"), walk = run || Has(name, "Walk") || Has(name, "Move");
        const bool attack = Has(name, "Attack"), dead = Has(name, "Dead") || Has(name, "Death");
        const float swing = run ? 38.0f : walk ? 24.0f : 0.0f;
        const float once = std::clamp(t, 0.0f, 1.0f);
        const float lunge = attack ? std::sin(engine::kPi * once) : 0.0f;
        const float breathe = std::sin(static_cast<float>(time) * 2.2f + static_cast<float>(key & 7));

        for (const Part& p : m.parts) {
            engine::GameObject* part = p.object.Get();
            if (!part) continue;
            Quaternion turn = Quaternion::Identity();
            Vector3 shift;
            switch (p.role) {
            case Role::Root:
                if (dead) {
                    const float fall = 1.0f - (1.0f - once) * (1.0f - once);
                    turn = Quaternion::Euler(0, 0, 90.0f * fall);
                    shift = Vector3(0, -0.15f * m.size * fall, 0);
                } else {
                    const float bob =
                        walk ? std::abs(std::sin(cycle)) * (run ? 0.08f : 0.04f) : 0.01f * breathe;
                    shift = Vector3(0, bob * m.size, 0.25f * m.size * lunge);
                    turn = Quaternion::Euler(run ? 6.0f : 6.0f * lunge, 0, walk ? std::sin(cycle) * 3.0f : 0);
                }
                break;
            case Role::Leg:
                turn = Quaternion::Euler(std::sin(cycle + p.phase) * swing, 0, 0);
                break;
            case Role::Arm:
                turn = Quaternion::Euler(attack ? -70.0f * lunge : std::sin(cycle + p.phase) * swing * 0.8f,
                                         0, 0);
                break;
            case Role::Tail:
                turn = Quaternion::Euler(
                    0, std::sin(walk ? cycle : static_cast<float>(time) * 1.3f) * (walk ? 12.0f : 6.0f), 0);
                break;
            case Role::Head:
                turn = Quaternion::Euler(attack ? 18.0f * lunge : 2.0f * breathe, 0, 0);
                break;
            case Role::Jaw:
                turn = Quaternion::Euler(attack ? 30.0f * lunge : 0.0f, 0, 0);
                break;
            case Role::Other:
                break;
            }
            // Turning about the joint: the centre swings around the pivot.
            const Vector3 offset = turn * (-p.pivot) + p.pivot;
            part->transform().SetLocalPosition(p.restPosition + offset + shift);
            part->transform().SetLocalRotation(turn * p.restRotation);
        }
    }
}

} // namespace holdout::window
