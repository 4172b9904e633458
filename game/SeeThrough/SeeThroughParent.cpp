#include "game/SeeThrough/SeeThroughParent.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/SeeThrough/PlayerSeeThrough.h"

namespace Quarn::SeeThrough {

// Each renderer gets its own instances of its cut materials, so that cutting this building leaves
// any other that was built with the same materials alone.
void SeeThroughParent::Start() {
    Renderers.clear();
    materials.clear();
    for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        Renderers.emplace_back(r);
        for (std::shared_ptr<engine::Material>& slot : r->materials) {
            if (!slot || !slot->HasProperty("_Height")) continue;
            slot = slot->Clone();
            // Storeys count from the building's ground, wherever it stands.
            slot->SetFloat("_HeightOrigin", transform().position().y);
            materials.push_back(slot);
        }
    }
}

void SeeThroughParent::EnterSeeThrough(float Height) {
    for (const std::shared_ptr<engine::Material>& m : materials)
        m->SetFloat("_Height", Height);
}

void SeeThroughParent::ExitSeeThrough() {
    EnterSeeThrough(kUncut);
}

void SeeThroughParent::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    PlayerSeeThrough* player = other.gameObject().GetComponent<PlayerSeeThrough>();
    if (!player) return;
    player->CurSeeThroughParent = this;
    EnterSeeThrough(player->CurSeeThroughHeight);
}

void SeeThroughParent::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (PlayerSeeThrough* player = other.gameObject().GetComponent<PlayerSeeThrough>())
        if (player->CurSeeThroughParent == this) player->CurSeeThroughParent = nullptr;
    ExitSeeThrough();
}

} // namespace Quarn::SeeThrough
