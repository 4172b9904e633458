/*
 * Heals over time from a list of nearby colliders. The sphere query runs only on update frames,
 * together with the health band and effects, while healing runs each live frame from the last
 * list. Someone who walks in therefore waits for the next query, and someone who walks out is
 * healed until then.
 */
#include "game/Building/MedicalBuildings.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"

namespace Quarn::Building {

void MedicalBuildings::Update() {
    if (IsDead || !ActiveTower) return;
    if (OnUpdateFrame()) {
        UpdateStats();
        UpdateVFX();
        RecoveryRayCheck();
    }
    Recovery();
}

void MedicalBuildings::InitBuilding() {
    Building::InitBuilding();
    CheckColliders.clear();
}

void MedicalBuildings::RecoveryRayCheck() {
    scene().Service<engine::PhysicsWorld>().OverlapSphere(transform().position(), RecoveryRadius, found_,
                                                          RecoveryLayer, engine::QueryTriggers::Ignore);
    CheckColliders.assign(found_.begin(), found_.end());
}

// The pass stops at the first one already at full health, so those listed after it wait.
void MedicalBuildings::Recovery() {
    const float dt = engine::Time::DeltaTime();
    for (const engine::Ref<engine::Collider>& ref : CheckColliders) {
        engine::Collider* c = ref.Get();
        // A listed collider may have been destroyed or taken out of the physics world since the
        // query.
        if (!c || !c->registered()) continue;
        engine::GameObject& go = c->gameObject();
        if (auto* agent = go.GetComponent<Ai::QAIBase>()) {
            if (agent->CurHealth == agent->MaxHealth) return;
            // Scaling by frame time makes the rate independent of frame rate: 200 full health at
            // 0.05 gives 10 a second, or 0.2 in a 0.02 second frame.
            agent->ChangeHealth(agent->MaxHealth * SecondRecoveryPer * dt);
        } else if (auto* player = go.GetComponent<Controller::QCharacterController>()) {
            if (player->CurHealth == player->MaxHealth) return;
            player->ChangeHalth(player->MaxHealth * SecondRecoveryPer * dt);
        }
    }
}

} // namespace Quarn::Building
