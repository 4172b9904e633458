/*
 * Each frame, casts a sphere from the camera and lowers the see-through materials around the first
 * thing it hits. Colliders it has changed are remembered in ChangeedMats; once the cast hits
 * nothing, those are eased back to height 0 and dropped from the list. While anything is hit,
 * nothing is raised back. CutMaterials refills the shared cut_ on each call, so its result holds
 * only until the next one.
 */
#include "game/SeeThrough/CameraSeeThrough.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/SeeThrough/PlayerSeeThrough.h"
#include "game/SeeThrough/SeeThroughParent.h"

#include <algorithm>

namespace {

constexpr float kCastRadius = 1;
constexpr float kGatherRadius = 5;
constexpr float kSmoothTime = 1;

void SetHeight(const std::vector<engine::Material*>& materials, float value) {
    for (engine::Material* m : materials) m->SetFloat("_Height", value);
}

} // namespace

const std::vector<engine::Material*>& CameraSeeThrough::CutMaterials(const engine::Collider& collider) {
    cut_.clear();
    collider.gameObject().GetComponentsInChildren(renderers_);
    for (engine::MeshRenderer* r : renderers_)
        for (const std::shared_ptr<engine::Material>& m : r->materials)
            if (m && m->HasProperty("_Height")) cut_.push_back(m.get());
    return cut_;
}

void CameraSeeThrough::Start() {
    // Looked up once: if no object carries the tag now, CameraRay returns early on every frame.
    Player = scene().FindWithTag("Player");
}

void CameraSeeThrough::Update() {
    if (OpenSeeThrough) CameraRay();
}

bool CameraSeeThrough::HaveChange(const engine::Collider* collider) const {
    // Keeps a collider that is lowered over many frames from being listed more than once.
    return std::any_of(ChangeedMats.begin(), ChangeedMats.end(),
                       [collider](const engine::Ref<engine::Collider>& c) { return c.Get() == collider; });
}

void CameraSeeThrough::CameraRay() {
    engine::GameObject* player = Player.Get();
    if (!player) return;
    auto& physics = scene().Service<engine::PhysicsWorld>();
    const engine::Vector3 from = transform().position();
    const float reach = engine::Vector3::Distance(from, player->transform().position());
    const float dt = engine::Time::DeltaTime();

    // The building the player is inside keeps its storey cut: the camera leaves it alone.
    const auto* see = player->GetComponent<Quarn::SeeThrough::PlayerSeeThrough>();
    const engine::Transform* inside =
        see && see->CurSeeThroughParent ? &see->CurSeeThroughParent->transform() : nullptr;
    auto insideBuilding = [inside](const engine::Collider& c) {
        // Walks up the parents, so a collider anywhere below the building's object counts as
        // inside; with no building the loop ends at once.
        for (const engine::Transform* t = &c.transform(); t && inside; t = t->parent())
            if (t == inside) return true;
        return false;
    };
    // The cast follows the camera's forward axis for the distance to the player, so it finds what
    // hides the player only while the camera faces them.
    if (physics.SphereCast(from, kCastRadius, transform().forward(), raycastHit, reach, layerMask,
                           engine::QueryTriggers::Ignore)) {
        physics.OverlapSphere(raycastHit.point, kGatherRadius, curMats, layerMask, engine::QueryTriggers::Ignore);
        // How far the occluders are to sink: the distance from the camera to the hit, plus 2.
        const float d = engine::Vector3::Distance(from, raycastHit.point) + 2;
        for (engine::Collider* c : curMats) {
            if (insideBuilding(*c)) continue;
            const std::vector<engine::Material*>& cut = CutMaterials(*c);
            if (cut.empty()) continue;
            // The first material's height stands for the whole occluder, and all its materials are
            // then set to one value. The sign is turned to work with a positive depth: a height of
            // -3 gives f = 3, and with d = 12 and dt = 0.02 the Lerp makes it 3.18 before
            // SmoothDamp moves it on.
            f = -cut.front()->GetFloat("_Height");
            f = engine::Mathf::Lerp(f, d, dt);
            f = engine::Mathf::SmoothDamp(f, d, fVelocity, kSmoothTime, dt);
            SetHeight(cut, -f);
            if (!HaveChange(c)) ChangeedMats.emplace_back(c);
        }
        return;
    }
    if (ChangeedMats.empty()) return;
    // Iterates over a copy, because the loop erases from ChangeedMats and that would invalidate
    // its iterators.
    const std::vector<engine::Ref<engine::Collider>> changed = ChangeedMats;
    for (const engine::Ref<engine::Collider>& ref : changed) {
        engine::Collider* c = ref.Get();
        // Drops colliders that no longer exist or have no see-through material left. The call also
        // fills cut_, which the lines below use, and the check makes front() valid.
        if (!c || CutMaterials(*c).empty()) {
            std::erase(ChangeedMats, ref);
            continue;
        }
        f2 = engine::Mathf::SmoothDamp(cut_.front()->GetFloat("_Height"), 0, fVelocity, kSmoothTime, dt);
        // SmoothDamp only creeps toward 0, so the last 0.05 is snapped; otherwise the entry would
        // linger in the list.
        if (f2 >= -0.05f) {
            SetHeight(cut_, 0);
            std::erase(ChangeedMats, ref);
            engine::Log::Debug("清除遮蔽物");
        } else {
            SetHeight(cut_, f2);
        }
    }
}
