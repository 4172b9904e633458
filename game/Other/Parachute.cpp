/*
 * Moves the parachute down each frame and hands over to the player on landing. startParachuting
 * drives the sinking and IsGround ends the ground checks, so between landing and hiding both are
 * true.
 */
#include "game/Other/Parachute.h"
#include "game/Other/GroundRayLine.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/Controller/TopDownCamaraController.h"

namespace Quarn::Other {

void Parachute::StartParachuting() {
    // A second call while sinking would put the parachute back at the aircraft.
    if (startParachuting) return;
    Parachuted = true;
    engine::Vector3 at = transform().position();
    if (const engine::GameObject* aircraft = Helicopter.Get()) at = aircraft->transform().position();
    transform().SetPosition(at + ParachutingOffest);
    startParachuting = true;
    IsGround = false;
}

// Besides its result, this fills GroundRaycastHit, which Land reads for the player's position.
bool Parachute::CheckGround() {
    const engine::Transform* pointer = GroundCheckPointer.Get();
    const engine::Vector3 origin = (pointer ? pointer->position() : transform().position()) + GroundCheckOffest;
    const bool hit = scene().Service<engine::PhysicsWorld>().Raycast(
        origin, engine::Vector3::Down(), GroundRaycastHit, GroundCheckDistance, GroundLayer,
        engine::QueryTriggers::Ignore);
    ShowGroundRay(origin, hit);
    return hit;
}

void Parachute::ShowGroundRay(engine::Vector3 origin, bool hit) {
    Other::ShowGroundRayLine(*this, groundRay_, OpenShowRay, origin, GroundCheckDistance, hit);
}

void Parachute::Update() {
    if (startParachuting) {
        engine::Vector3 at = transform().position();
        at.y -= engine::Time::DeltaTime() * FallSpeed;
        transform().SetPosition(at);
    }
    // Checked after the move, so the ray starts from this frame's position. Land sets IsGround,
    // which keeps it from running again on the next frame.
    if (!IsGround && startParachuting && CheckGround()) Land();
}

void Parachute::Land() {
    IsGround = true;
    if (engine::GameObject* player = Player.Get()) {
        // Placed before being activated, so the player does not appear at an old position.
        player->transform().SetPosition(GroundRaycastHit.point);
        player->SetActive(true);
    }
    if (!BackgroundMusic.empty()) scene().Service<engine::AudioManager>().Play(BackgroundMusic, 0.8f);
    if (auto* camera = Controller::TopDownCamaraController::instance) camera->Target = Player;
    LandingEvent.Invoke();
    StartCoroutine(HideParachute(), "HideParachute");
}

engine::Routine Parachute::HideParachute() {
    // Update keeps sinking the parachute during this wait: at the default FallSpeed of 3 it goes
    // about 15 units further down.
    co_await engine::Wait::Seconds(kHideAfter);
    startParachuting = false;
    gameObject().SetActive(false);
}

} // namespace Quarn::Other
