#include "game/Other/Parachuting.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Other/Parachute.h"

namespace Quarn::Other {

// The player character is in the aircraft, out of the world, until the landing. It is taken out when the
// level starts rather than when it is built, so that everything else finds it awake and wired first.
void Parachuting::Start() {
    boardedAt_ = engine::Time::GameTime();
    Parachute* p = parachute.Get();
    if (!p || p->Parachuted) return;
    if (engine::GameObject* player = p->Player.Get()) player->SetActive(false);
}

void Parachuting::Update() {
    const Parachute* p = parachute.Get();
    if (AutoJumpTime <= 0 || !p || p->Parachuted) return;
    if (engine::Time::GameTime() - boardedAt_ >= AutoJumpTime) JumpFly();
}

void Parachuting::JumpFly() {
    Parachute* p = parachute.Get();
    if (!p || p->Parachuted) return;
    if (engine::GameObject* button = JumpButton.Get()) button->SetActive(false);
    p->gameObject().SetActive(true);
    p->StartParachuting();
    if (auto* camera = Controller::TopDownCamaraController::instance) camera->Target = &p->gameObject();
}

} // namespace Quarn::Other
